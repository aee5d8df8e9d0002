#pragma once

#include "common/ModelPluginInfo.h"
#include "common/OMesh.h"

#include <QColor>
#include <QPointer>
#include <QToolButton>

#include <functional>
#include <memory>

namespace ZEL {

class ModelingPluginInterface;

// Side-bar button of one modelling plug-in: shows its icon and name, and on a
// click runs the plug-in's "create" dialog and hands a non-empty result on to
// the mesh sink (the operation manager's slotAddMesh, which starts placing the
// new model in the view).
class PluginButton : public QToolButton {
    Q_OBJECT

public:
    using MeshSink = std::function<void(std::shared_ptr<OMesh> mesh,
                                        std::shared_ptr<ModelPluginInfo> info, QColor color,
                                        double size)>;

    PluginButton(ModelingPluginInterface* plugin, MeshSink sink, QWidget* parent);

    void setMeshSink(MeshSink sink);
    ModelingPluginInterface* plugin() const;

public slots:
    void slotAddMesh();

private:
    // Not owned; the plug-in manager owns it.
    QPointer<ModelingPluginInterface> modelingPlugin;
    MeshSink meshSink;
};

}  // namespace ZEL
