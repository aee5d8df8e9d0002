#pragma once

#include "common/plugin/ModelingPluginInterface.h"

namespace ZEL {

// The lettering plug-in: opens the text dialog to create a text model or
// to re-edit one, and keeps the design as the eleven strings of the model's
// parameter list.
class TextPlugin : public ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    explicit TextPlugin(QObject* parent = nullptr);

    void retranslate() override;
    int pluginFlag() override;
    PluginDescriptor pluginInfo() override;

    // Cancel: an empty mesh, info untouched. OK: the parameters are written
    // (also for an empty text) and the mesh is returned when it has faces.
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) override;

    // Only for id 5. A stored list that cannot be read changes nothing and
    // says so. OK with a new mesh replaces the mesh's content (same object),
    // centres it and rewrites the list; OK without a mesh, or cancel,
    // changes nothing (a cancel writes the line "Error" on standard
    // output).
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override;

    QColor modelColor() override;
    // Largest extent of the last mesh made; 0 before the first.
    double modelSize() override;

    static constexpr int pluginId = 5;

private:
    PluginDescriptor descriptor;
    double lastSize = 0.0;
};

}  // namespace ZEL
