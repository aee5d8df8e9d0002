#pragma once

#include "common/plugin/ModelingPluginInterface.h"

namespace ZEL {
namespace Trelsim {

// The cage-box plug-in as the host sees it: "PolyCube", category 1, id 4.
// Its models are cage designs smoothed by subdivision; the design's record
// list travels in the model's plug-in record, so a model can be re-edited
// with its undo history.
class PolycubePlugin : public ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    PolycubePlugin();

    void retranslate() override;
    int pluginFlag() override;
    PluginDescriptor pluginInfo() override;
    // Runs the cage dialog on the default design; an empty mesh when the
    // user gave up (info untouched) or something failed.
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) override;
    // Reopens the stored design; OK refills the same mesh object and
    // rewrites the list, anything else leaves both as they were.
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override;
    QColor modelColor() override;
    double modelSize() override;

private:
    PluginDescriptor descriptor;
};

}  // namespace Trelsim
}  // namespace ZEL
