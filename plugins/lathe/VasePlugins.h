#pragma once

#include "common/plugin/ModelingPluginInterface.h"
#include "plugins/lathe/VaseDesign.h"

#include <QPointer>

#include <functional>

class QProgressDialog;

namespace ZEL {
namespace Plugins {

class VaseWidget;

// The lathe plug-in ("Vase", id 7): opens the vase dialog for a new model
// or to re-edit a stored design, hands the generated mesh to the host and
// keeps the design in the model's parameter list (see VaseDesign.h).
class VasePlugins : public ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    VasePlugins();
    ~VasePlugins() override;

    void retranslate() override;
    int pluginFlag() override;
    PluginDescriptor pluginInfo() override;
    // Writes the design into info whether or not the user produced a mesh;
    // returns the mesh, or an empty one.
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) override;
    // Only for info with id 7 and a readable design (else a message says the
    // design cannot be read). On a new mesh, replaces mesh's content, scaled
    // to a quarter of its generated size and centred, and rewrites info.
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override;
    QColor modelColor() override;
    // A quarter of the largest extent of the last generated mesh; 0 before.
    double modelSize() override;

    // The design drawn in a dialog, as it is stored.
    static VaseDesign designOf(const VaseWidget& dialog);
    // Puts a stored design into a dialog's editor (figures in edit mode).
    static void applyDesign(const VaseDesign& design, VaseWidget& dialog);

    // Runs a dialog modally; tests replace it to drive the dialog.
    std::function<void(VaseWidget&)> runDialog;
    // Shows an error message; tests replace it.
    std::function<void(const QString&)> showMessage;

private:
    PluginDescriptor descriptor;
    double lastSize = 0.0;
    QPointer<QProgressDialog> progressDialog;
};

}  // namespace Plugins
}  // namespace ZEL
