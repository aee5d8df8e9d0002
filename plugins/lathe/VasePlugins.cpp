/*
 * Implements the vase plug-in. createModel and editModel both run a VaseWidget through runDialog,
 * take its mesh with takeResult and store writeVaseDesign(designOf(dialog)) in the model's
 * parameters; applyDesign loads a read design back into a dialog. A progress dialog, held through
 * a QPointer, follows the vase dialog's progress signals and is finished once the dialog returns.
 * lastSize records each generated mesh's largest extent for modelSize.
 */
#include "plugins/lathe/VasePlugins.h"

#include "common/AABB.h"
#include "plugins/lathe/VaseWidget.h"
#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/FigureFactory.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"

#include <QMessageBox>
#include <QProgressDialog>

#include <algorithm>
#include <exception>

namespace ZEL {
namespace Plugins {

namespace {

constexpr int kPluginId = 7;

// Largest extent of the box of the mesh's vertices (deleted ones skipped).
double largestExtent(const OMesh& mesh)
{
    AABB box;
    for (auto v : mesh.vertices())
        box.extendPoint(mesh.point(v));
    if (box.empty)
        return 0.0;
    const Vec3 size = box.size();
    return std::max({size.x(), size.y(), size.z()});
}

// Sets the progress to its maximum, which closes the progress dialog and
// resets it. A dialog that never showed is reset at once: setting its
// maximum would first show it (its minimum duration has long passed) and
// hide it again in the same breath, a modal window that the window system is
// asked to map, focus and unmap while it is still coming up.
void finishProgress(QProgressDialog& progress)
{
    if (progress.isVisible())
        progress.setValue(progress.maximum());
    else
        progress.reset();
}

}  // namespace

VasePlugins::VasePlugins()
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral("Vase");
    descriptor.category = 2;
    descriptor.id = kPluginId;
    runDialog = [](VaseWidget& dialog) { dialog.exec(); };
    showMessage = [](const QString& text) {
        QMessageBox::warning(nullptr, VasePlugins::tr("TARVO"), text);
    };
}

VasePlugins::~VasePlugins()
{
    // The QPointer is null once the progress dialog is gone, so a dialog already deleted is not
    // touched again.
    if (progressDialog)
        progressDialog->deleteLater();
}

void VasePlugins::retranslate()
{
    descriptor.displayName = tr("Vase");
}

int VasePlugins::pluginFlag()
{
    return 0;
}

PluginDescriptor VasePlugins::pluginInfo()
{
    return descriptor;
}

VaseDesign VasePlugins::designOf(const VaseWidget& dialog)
{
    const Curvalio::FiguresManager* manager = dialog.editor()->figuresManager();
    const int pressSide = dialog.editor()->canvasWidget()->pressSide();
    // Widths hold two entries per figure, open then closed; value() gives 0 for an index past the
    // end of a list.
    const QList<int> flags = manager->closedFlags();
    const QList<int> widths = manager->penWidthList();
    VaseDesign design;
    const QList<Curvalio::FiguresManager::FigurePtr> figures = manager->figures();
    for (int i = 0; i < figures.size(); ++i) {
        VaseFigureRecord f;
        f.typeId = figures[i]->typeId();
        f.points = figures[i]->controlPoints();
        f.pressSide = pressSide;
        f.closed = flags.value(i);
        f.openWidth = widths.value(2 * i);
        f.closedWidth = widths.value(2 * i + 1);
        design.figures.append(f);
    }
    design.mode = dialog.mode();
    return design;
}

void VasePlugins::applyDesign(const VaseDesign& design, VaseWidget& dialog)
{
    Curvalio::FiguresManager* manager = dialog.editor()->figuresManager();
    QList<Curvalio::FiguresManager::FigurePtr> figures;
    QList<int> flags, widths;
    for (const VaseFigureRecord& f : design.figures) {
        Curvalio::FiguresManager::FigurePtr figure = Curvalio::makeFigure(f.typeId);
        // A type makeFigure does not give adds no flag and no widths, so the three lists passed to
        // setDesign stay aligned per figure.
        if (!figure)
            continue;
        figure->setControlPoints(f.points);
        figure->setShowControlPoints(false);
        // Set once per figure, so the last figure's press side stands.
        dialog.editor()->canvasWidget()->setPressSide(f.pressSide);
        // Pen widths within the ranges of the editor's width controls.
        const int openWidth = std::clamp(f.openWidth, 3, 20);
        // A stored width of 0, as designOf writes when the manager lists none, becomes 3 open and
        // 1 closed.
        const int closedWidth = std::clamp(f.closedWidth, 1, 20);
        flags << f.closed;
        widths << openWidth << closedWidth;
        figure->setClosed(f.closed != 0);
        figure->setPenWidths(openWidth, closedWidth);
        figure->setFinished(true);
        figure->setFilled(true);
        figure->setLineColor(Qt::blue);
        figure->setFillColor(QColor(255, 236, 126, 255));
        figures << figure;
    }
    manager->setDesign(figures, flags, widths);
    if (design.mode == 1)
        dialog.slotRotate();
    else
        dialog.slotSolid();
    dialog.slotSelectMode(true);
}

std::shared_ptr<OMesh> VasePlugins::createModel(std::shared_ptr<ModelPluginInfo>& info)
{
    auto mesh = std::make_shared<OMesh>();
    VaseWidget dialog;
    dialog.setWindowTitle(tr("TARVO"));
    dialog.setMinimumSize(int(1000 * VaseWidget::kUiScale), int(700 * VaseWidget::kUiScale));
    dialog.setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);

    // Each run gets a fresh progress dialog; the previous one is deleted later rather than reused.
    if (progressDialog)
        progressDialog->deleteLater();
    progressDialog = new QProgressDialog;
    progressDialog->reset();
    progressDialog->setWindowModality(Qt::ApplicationModal);
    progressDialog->setMinimumDuration(800);
    progressDialog->hide();
    QProgressDialog* progress = progressDialog;
    // With progress as the context object, these connections are dropped when the progress dialog
    // is destroyed, so the captured pointer is not called on a deleted object.
    connect(&dialog, &VaseWidget::signalAddMaximun, progress,
            [progress](int n) { progress->setMaximum(progress->maximum() + n); });
    connect(&dialog, &VaseWidget::signalAddValue, progress,
            [progress](int n) { progress->setValue(progress->value() + n); });
    connect(&dialog, &VaseWidget::signalFinish, progress,
            [progress]() { progress->setValue(progress->maximum() - 1); });

    runDialog(dialog);

    if (info) {
        info->pluginId = kPluginId;
        info->parameters = writeVaseDesign(designOf(dialog));
    }
    // The dialog's own result becomes the model's mesh; nothing is copied.
    if (std::shared_ptr<OMesh> made = dialog.takeResult()) {
        mesh = made;
        // lastSize changes only when a mesh was made, so modelSize keeps its previous value
        // otherwise.
        lastSize = largestExtent(*mesh);
    }
    finishProgress(*progress);
    return mesh;
}

void VasePlugins::editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info)
{
    if (!info || info->pluginId != kPluginId || !mesh)
        return;
    VaseDesign design;
    if (!readVaseDesign(info->parameters, design)) {
        showMessage(tr("The stored design of this model cannot be read."));
        return;
    }
    VaseWidget dialog;
    dialog.hide();
    dialog.setWindowTitle(tr("TARVO"));
    dialog.resize(int(1000 * VaseWidget::kUiScale), int(700 * VaseWidget::kUiScale));
    applyDesign(design, dialog);

    runDialog(dialog);

    const std::shared_ptr<OMesh> made = dialog.takeResult();
    // Without a new mesh, both mesh and info keep their earlier content.
    if (!made)
        return;
    info->parameters = writeVaseDesign(designOf(dialog));
    info->pluginId = kPluginId;
    // The model keeps its mesh object; its content is replaced.
    *mesh = *made;
    // Measured before fitToSize, so modelSize reports a quarter of the generated extent.
    lastSize = largestExtent(*mesh);
    mesh->fitToSize(lastSize * 0.25);
}

QColor VasePlugins::modelColor()
{
    return QColor(36, 163, 0, 255);
}

double VasePlugins::modelSize()
{
    return lastSize * 0.25;
}

}  // namespace Plugins
}  // namespace ZEL
