/*
 * Builds and re-edits models from the skeleton-ball dialog. createModel and editModel both create
 * a BMeshWidget, title and size it through prepare, pass it to beforeExec when that hook is set,
 * and run it modally. Afterwards copyGeneratedMesh copies the dialog's mesh out with recomputed
 * normals, and writeSkeletonRecords stores the dialog's skeleton in the model info under pluginId.
 * editModel also reads and checks the stored records before the dialog is built, and loads them
 * into the dialog's skeleton before it runs.
 */
#include "plugins/skelmesh/BMeshSectionPlguin.h"

#include "common/OMesh.h"
#include "common/UiGlobals.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SkeletonRecords.h"
#include "plugins/skelmesh/dialog/BMeshWidget.h"
#include "plugins/skelmesh/editing/OperationManager.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include <QMessageBox>

#include <iostream>


namespace ZEL {

namespace {

void prepare(BMesh::BMeshWidget& dialog)
{
    dialog.setWindowTitle(BMeshSectionPlguin::tr("TARVO"));
    // The fixed size follows uiScaleFactor: a factor of 1.5 gives a dialog of 1575 by 1050 pixels.
    dialog.setFixedSize(int(1050 * uiScaleFactor()), int(700 * uiScaleFactor()));
}

}  // namespace

BMeshSectionPlguin::BMeshSectionPlguin(QObject* parent) : ModelingPluginInterface(parent)
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral("BMesh");
    descriptor.category = 1;
    descriptor.id = pluginId;
    // The default hook shows a warning box with no parent. The member is public, so it can be
    // replaced after construction.
    showMessage = [](const QString& text) { QMessageBox::warning(nullptr, tr("TARVO"), text); };
}

void BMeshSectionPlguin::retranslate()
{
    descriptor.displayName = tr("Ball Mesh");
}

int BMeshSectionPlguin::pluginFlag()
{
    return 0;
}

PluginDescriptor BMeshSectionPlguin::pluginInfo()
{
    return descriptor;
}

void BMeshSectionPlguin::writeSkeletonRecords(ModelPluginInfo& info, const BMesh::BMeshWidget& dialog)
{
    info.pluginId = pluginId;
    // The records come from the skeleton as the dialog left it. Neither caller here looks at how
    // exec ended before writing them.
    info.parameters = BMesh::SkeletonRecords::write(*dialog.sceneNode().skeleton);
}

bool BMeshSectionPlguin::copyGeneratedMesh(const BMesh::BMeshWidget& dialog, OMesh& target)
{
    const OMesh& generated = *dialog.sceneNode().mesh;
    // With no faces, the result is false and target is left untouched.
    if (generated.n_faces() == 0)
        return false;
    target = generated;
    // Normals are recomputed on the copy, so target carries face and vertex normals computed from
    // its own geometry.
    target.update_face_normals();
    target.update_vertex_normals();
    return true;
}

std::shared_ptr<OMesh> BMeshSectionPlguin::createModel(std::shared_ptr<ModelPluginInfo>& info)
{
    BMesh::BMeshWidget dialog;
    prepare(dialog);
    if (beforeExec)
        beforeExec(dialog);
    dialog.exec();
    // A null info is allowed; then only the mesh is produced.
    if (info)
        writeSkeletonRecords(*info, dialog);
    auto mesh = std::make_shared<OMesh>();
    if (copyGeneratedMesh(dialog, *mesh))
        return mesh;
    // When the dialog produced no faces, the caller gets a fresh empty mesh.
    return std::make_shared<OMesh>();
}

void BMeshSectionPlguin::editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info)
{
    // Records written by another plug-in, or a null mesh or info, are ignored without any message.
    if (!info || !mesh || info->pluginId != pluginId)
        return;
    BMesh::SkeletonBalls stored;
    if (!BMesh::SkeletonRecords::read(info->parameters, stored)) {
        showMessage(tr("The stored design cannot be read."));
        return;
    }
    // Refused before anything is built from it.
    if (!stored.withinBallLimit()) {
        showMessage(BMesh::BMeshWidget::tooDetailedMessage());
        return;
    }
    BMesh::BMeshWidget dialog;
    prepare(dialog);
    // Order matters here: the stored design is moved into the dialog's skeleton first. The
    // operation manager's base is then taken from that skeleton, and only then is the skeleton
    // refreshed.
    dialog.sceneNode().skeleton->takeFrom(stored);
    dialog.operationManager().setBaseFromSkeleton();
    dialog.sceneNode().skeleton->refresh();
    if (beforeExec)
        beforeExec(dialog);
    dialog.exec();
    dialog.update();
    OMesh result;
    if (!copyGeneratedMesh(dialog, result)) {
        // Leaves both mesh and info exactly as they were.
        std::cout << "Error" << std::endl;
        return;
    }
    // Records are rewritten only after a mesh exists, so info and mesh change together or not at
    // all.
    writeSkeletonRecords(*info, dialog);
    *mesh = result;
    // The content is replaced in place, so every holder of this shared_ptr sees the new mesh,
    // scaled by fitToSize to modelSize (60).
    mesh->fitToSize(modelSize());
}

QColor BMeshSectionPlguin::modelColor()
{
    return QColor(36, 163, 0, 255);
}

double BMeshSectionPlguin::modelSize()
{
    return 60.0;
}

}  // namespace ZEL
