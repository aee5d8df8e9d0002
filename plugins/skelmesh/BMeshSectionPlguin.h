#pragma once

#include "common/plugin/ModelingPluginInterface.h"

#include <functional>

namespace ZEL {

namespace BMesh {
class BMeshWidget;
}

// The skeleton-ball plug-in: creates a model from a skeleton drawn in the
// skeleton dialog and re-edits it from the skeleton stored in the model's
// parameter list.
class BMeshSectionPlguin : public ModelingPluginInterface {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID ZEL_MODELING_PLUGIN_IID)
    Q_INTERFACES(ZEL::ModelingPluginInterface)

public:
    explicit BMeshSectionPlguin(QObject* parent = nullptr);

    void retranslate() override;
    int pluginFlag() override;
    PluginDescriptor pluginInfo() override;

    // Runs the dialog on the first ball. The skeleton is written into info
    // whatever the outcome; the mesh is empty unless OK made one.
    std::shared_ptr<OMesh> createModel(std::shared_ptr<ModelPluginInfo>& info) override;

    // Only for id 3. A stored list that cannot be read, or a skeleton whose
    // edges are too long for its balls, changes nothing and says so. OK
    // replaces the content of mesh (same object), fitted to 60, and rewrites
    // the list; cancel changes nothing.
    void editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info) override;

    QColor modelColor() override;
    double modelSize() override;

    static void writeSkeletonRecords(ModelPluginInfo& info, const BMesh::BMeshWidget& dialog);
    // Faces in the dialog's generated mesh: copies it into target with
    // fresh face and vertex normals.
    static bool copyGeneratedMesh(const BMesh::BMeshWidget& dialog, OMesh& target);

    static constexpr int pluginId = 3;

    // How the plug-in tells the user something (a message box unless
    // replaced, e.g. by tests).
    std::function<void(const QString& text)> showMessage;
    // Called with each dialog before it runs (tests drive it from here).
    std::function<void(BMesh::BMeshWidget&)> beforeExec;

private:
    PluginDescriptor descriptor;
};

}  // namespace ZEL
