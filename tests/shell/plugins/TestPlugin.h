#pragma once

#include "common/plugin/ModelingPluginInterface.h"

#include <QStringList>

// A modelling plug-in for the host's tests. Key, category and id come from
// the build (one library per set). It records every call of the contract in
// the dynamic property "calls"; the property "createMode" ("mesh", "empty",
// "null") chooses what createModel returns; the property
// "textDuringCreate" holds what its own text translated to inside createModel.
class TestPlugin : public ZEL::ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    TestPlugin();

    void retranslate() override;
    int pluginFlag() override;
    ZEL::PluginDescriptor pluginInfo() override;
    std::shared_ptr<ZEL::OMesh> createModel(std::shared_ptr<ZEL::ModelPluginInfo>& info) override;
    void editModel(std::shared_ptr<ZEL::OMesh>& mesh,
                   std::shared_ptr<ZEL::ModelPluginInfo>& info) override;
    QColor modelColor() override;
    double modelSize() override;

private:
    void record(const QString& call);

    ZEL::PluginDescriptor descriptor;
};
