#pragma once

#include "common/plugin/ModelingPluginInterface.h"

namespace ZEL {
namespace Plugins {

// The unfold plug-in as a host sees it: " PaperCut", category 2, id 9. It
// makes no model: create and edit run the unfold window, in which the user
// unfolds, prints and saves paper nets; create then hands back an empty
// mesh, which a host adds nothing for.
class PaperCutPlugin : public ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    PaperCutPlugin();

    // The display name: empty until the first call.
    void retranslate() override;
    int pluginFlag() override;
    PluginDescriptor pluginInfo() override;
    // Runs the window; afterwards info carries this plug-in's id and no
    // parameters. Returns a new empty mesh.
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) override;
    // Runs the window, titled "TARVO", for a model of this plug-in; the mesh
    // and info stay as they are. Any other model opens nothing.
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override;
    QColor modelColor() override;
    // Always 0: the plug-in makes no model.
    double modelSize() override;

    static constexpr int kId = 9;

private:
    PluginDescriptor descriptor;
    double lastSize = 0.0;
};

}  // namespace Plugins
}  // namespace ZEL
