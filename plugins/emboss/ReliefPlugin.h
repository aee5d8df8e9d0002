#pragma once

#include "common/plugin/ModelingPluginInterface.h"

namespace ZEL {
namespace Plugins {

// The emboss plug-in as the host sees it: "Relief", category 2, id 8. Makes
// orange relief plaques and cups from a picture in the relief dialog and
// re-edits them from their nine stored strings.
class ReliefPlugin : public ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    ReliefPlugin();

    void retranslate() override;
    int pluginFlag() override;
    PluginDescriptor pluginInfo() override;
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) override;
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override;
    QColor modelColor() override;
    // Largest extent of the last mesh made, in millimetres; 0 before any.
    double modelSize() override;

private:
    PluginDescriptor descriptor;
    // In tenths of a millimetre.
    double lastSize = 0.0;
};

}  // namespace Plugins
}  // namespace ZEL
