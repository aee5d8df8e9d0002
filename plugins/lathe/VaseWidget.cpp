/*
 * Hosts the curve editor and a side panel in one dialog, and builds a mesh from the drawn figures.
 * OK completes the figure being drawn, then slotGenerateModel renders the figures to a picture and
 * traces its outlines. Those outlines feed either generateRotate (mode 1) or generateSolid (any
 * other mode), and the mesh is built into working. slotOutputMesh then makes result share working
 * and hides the dialog; takeResult hands result out and gives working a fresh mesh when the two
 * are one object. The three drawing buttons are kept checked in step with lineConstraintValue and
 * the manager's closed mode, and closing the dialog drops the result.
 */
#include "plugins/lathe/VaseWidget.h"

#include "common/Quaternion.h"
#include "common/meshfile/MeshFileWriter.h"
#include "common/meshfile/QuietOpenMeshLog.h"
#include "common/savedialog/SaveDialog.h"
#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/CurveEditorResources.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/sideWidget.h"
#include "plugins/lathe/geometry/OutlineTracer.h"
#include "plugins/lathe/geometry/RotationMeshGenerator.h"
#include "plugins/triwrap/DarkPixelMask.h"
#include "plugins/triwrap/FilledShapeMesh.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QToolButton>

#include <exception>

namespace ZEL {
namespace Plugins {

namespace {

int scaled(int size)
{
    // Truncates toward zero after scaling; with kUiScale 1.0, scaled(65) stays 65.
    return int(size * VaseWidget::kUiScale);
}

// Turns every vertex about the X axis, then divides it by divisor.
void turnAboutX(OMesh& mesh, double angle, double divisor)
{
    // The matrix is built once and applied to each vertex. Division comes after rotation, so
    // divisor 3 turns a rotated coordinate of 30 into 10.
    const Matrix turn = Quaternion::fromAxisAngle(Vec3(1.0, 0.0, 0.0), angle).toMatrix();
    for (auto v : mesh.vertices())
        mesh.set_point(v, turn.rotateVector(mesh.point(v)) / divisor);
}

}  // namespace

VaseWidget::VaseWidget(QWidget* parent)
    : QDialog(parent), working(std::make_shared<OMesh>()), result(std::make_shared<OMesh>())
{
    // Runs before any tool button loads its icon from the ":/resource" paths below.
    Curvalio::ensureCurveEditorResources();
    lineConstraintValue = 1;
    editorWidget = new Curvalio::CurvalioWidget(this);
    editorWidget->setParent(this);
    connect(editorWidget, &Curvalio::CurvalioWidget::signalSelectMode, this,
            &VaseWidget::slotSelectMode);
    // Closed mode 1 goes with fill draw, the tool the dialog starts with.
    editorWidget->figuresManager()->setClosedMode(1);

    side = new Curvalio::sideWidget(this);
    connect(side, &Curvalio::sideWidget::signalOk, this, &VaseWidget::slotOk);
    connect(side, &Curvalio::sideWidget::signalCancel, this, &VaseWidget::slotCancel);
    connect(side, &Curvalio::sideWidget::signalRotate, this, &VaseWidget::slotRotate);
    connect(side, &Curvalio::sideWidget::signalSolid, this, &VaseWidget::slotSolid);

    setStyleSheet(QStringLiteral(
        "QToolButton {border:none;}QToolButton:hover {background-color:rgb(165,205,255);}"
        "QToolButton:pressed {background-color: #c9e0f7;}QToolButton:checked "
        "{background:rgb(145,185,235);}"));

    // makeToolButton parents every button to editorWidget, so the editor must exist before this
    // call.
    selectTool = makeToolButton(QStringLiteral(":/resource/resources/select.png"), tr("select"),
                                tr("Selector(A)"), QKeySequence(Qt::Key_A), true);
    // One click reaches both the editor's mode switch and slotSelectMode, which resyncs the other
    // two buttons.
    connect(selectTool, &QToolButton::clicked, editorWidget,
            &Curvalio::CurvalioWidget::slotChangeMode);
    connect(selectTool, &QToolButton::clicked, this, &VaseWidget::slotSelectMode);
    QToolButton* open = makeToolButton(QStringLiteral(":/resource/resources/open.png"), tr("open"),
                                       tr("Open image(O)"), QKeySequence(Qt::CTRL | Qt::Key_O), false);
    connect(open, &QToolButton::clicked, this, &VaseWidget::slotOpenImage);
    QToolButton* undo = makeToolButton(QStringLiteral(":/resource/resources/undo1"), tr("undo"),
                                       tr("Undo(Z)"), QKeySequence(Qt::CTRL | Qt::Key_Z), false);
    connect(undo, &QToolButton::clicked, this, &VaseWidget::slotUndo);
    QToolButton* remove = makeToolButton(QStringLiteral(":/resource/resources/delete1"),
                                         tr("delete"), tr("Remove(Delete)"),
                                         QKeySequence(Qt::Key_Delete), false);
    connect(remove, &QToolButton::clicked, this, &VaseWidget::slotRemoveSelection);
    freeDrawTool = makeToolButton(QStringLiteral(":/resource/resources/openline"), tr("free draw"),
                                  tr("free draw"), QKeySequence(), true);
    connect(freeDrawTool, &QToolButton::clicked, this, &VaseWidget::slotOpenLineConstraint);
    fillDrawTool = makeToolButton(QStringLiteral(":/resource/resources/closeline"), tr("fill draw"),
                                  tr("fill draw"), QKeySequence(), true);
    connect(fillDrawTool, &QToolButton::clicked, this, &VaseWidget::slotCloseLineConstraint);
    editorWidget->setStyleSheet(QStringLiteral(
        "QToolButton{background-color: rgba(165,205,255,0);border:none;}"
        "                                   QToolButton:hover{background-color: rgb(165,205,255);}"
        "                                   QToolButton:checked{background-color:rgb(165,205,255);}"));

    // Mode 1 is only a first state; setMode(2) below leaves the dialog in solid mode.
    modeValue = 1;
    editorWidget->setMode(1);
    editorWidget->canvasWidget()->update();

    auto* layout = new QHBoxLayout;
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editorWidget);
    layout->addWidget(side);
    side->setFixedWidth(scaled(65));

    // Starts with fill draw chosen: constraint 1, closed mode 1, and the editor taken out of
    // select mode.
    lineConstraintValue = 1;
    freeDrawTool->setChecked(false);
    fillDrawTool->setChecked(true);
    selectTool->setChecked(false);
    editorWidget->figuresManager()->setClosedMode(1);
    editorWidget->slotChangeMode(false);
    update();

    // The final starting mode is solid, and the side panel is told to show it.
    setMode(2);
    side->slotSetsolid();
    setLayout(layout);
    editorWidget->canvasWidget()->setFocus();
}

VaseWidget::~VaseWidget() = default;

QToolButton* VaseWidget::makeToolButton(const QString& icon, const QString& text,
                                        const QString& tip, const QKeySequence& shortcut,
                                        bool checkable)
{
    // The editor owns the button, and addToolButton places it in the editor's tool row.
    auto* button = new QToolButton(editorWidget);
    button->setIcon(QIcon(icon));
    button->setText(text);
    button->setToolTip(tip);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setIconSize(QSize(scaled(48), scaled(48)));
    // Free draw and fill draw pass an empty sequence, so they get no shortcut.
    if (!shortcut.isEmpty())
        button->setShortcut(shortcut);
    button->setCheckable(checkable);
    editorWidget->addToolButton(button);
    return button;
}

void VaseWidget::setMode(int mode)
{
    // modeValue decides which generator runs and how renderFigures draws, so it and the editor
    // must change together.
    modeValue = mode;
    editorWidget->setMode(mode);
    editorWidget->canvasWidget()->update();
}

bool VaseWidget::resultMesh(OMesh& mesh) const
{
    // A result with no faces counts as none, and mesh is not touched.
    if (!result || result->n_faces() == 0)
        return false;
    mesh = *result;
    return true;
}

std::shared_ptr<OMesh> VaseWidget::takeResult()
{
    // result is cleared even when no mesh is handed out. When result and working are the same
    // object, working gets a new empty mesh, so a later generation cannot write into the mesh the
    // caller now holds.
    std::shared_ptr<OMesh> taken;
    if (result && result->n_faces() > 0)
        taken = result;
    result.reset();
    if (taken == working)
        working = std::make_shared<OMesh>();
    return taken;
}

void VaseWidget::slotOpenImage()
{
    const QString path =
        QFileDialog::getOpenFileName(nullptr, tr("Get Image"), QStringLiteral("./plugins/Tarvo/Vase/footprint"),
                                     QStringLiteral("images(*.bmp *.jpg *.png)"));
    // A cancelled file dialog returns an empty path and changes nothing.
    if (path.isEmpty())
        return;
    editorWidget->loadPicture(path, QSize(0, 0));
    editorWidget->update();
}

void VaseWidget::slotUndo()
{
    Curvalio::FiguresManager* manager = editorWidget->figuresManager();
    // Undo with no figures does nothing; otherwise only the last figure goes.
    if (manager->figures().isEmpty())
        return;
    manager->removeLast();
    editorWidget->update();
}

void VaseWidget::slotRotate()
{
    setMode(1);
    side->slotSetrotate();
}

void VaseWidget::slotSolid()
{
    setMode(2);
    side->slotSetsolid();
}

void VaseWidget::slotRemoveSelection()
{
    editorWidget->figuresManager()->removeSelected();
    editorWidget->update();
}

QImage VaseWidget::renderFigures()
{
    Curvalio::CanvasWidget* canvas = editorWidget->canvasWidget();
    // Rotate mode draws 1-px lines into 24-bit RGB; solid mode draws 3-px lines into 32-bit RGBA.
    const bool rotate = modeValue == 1;
    QImage image(canvas->rect().width(), canvas->rect().height(),
                 rotate ? QImage::Format_RGB888 : QImage::Format_RGBA8888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QBrush(Qt::black), rotate ? 1 : 3));
    Curvalio::FiguresManager* manager = editorWidget->figuresManager();
    // Clearing the highlight keeps selection colouring out of the picture used for meshing.
    manager->setHighlighted(-1);
    manager->drawAll(&painter, false);
    return image;
}

QImage VaseWidget::foldOntoLeftHalf(const QImage& rendered)
{
    // The output matches the input size but has only its left half filled in.
    const int w = rendered.width(), h = rendered.height();
    QImage half(w, h, QImage::Format_RGBA8888);
    half.fill(Qt::white);
    const DarkPixelMask dark(rendered);
    const QRgb black = qRgba(0, 0, 0, 255);
    const QRgb white = qRgba(255, 255, 255, 255);
    // Rows 2 to h-3 and columns 2 to (w+1)/2-2 are filled. For w 400 that is x 2 to 198, and x 2
    // is paired with its mirror 397. A pixel is black when either side is dark, so strokes drawn
    // on both halves merge onto the left.
    for (int y = 2; y < h - 2; ++y) {
        auto* line = reinterpret_cast<QRgb*>(half.scanLine(y));
        for (int x = 2; x < (w + 1) / 2 - 1; ++x)
            line[x] = dark.dark(x, y) || dark.dark(w - 1 - x, y) ? black : white;
    }
    // RGBA8888 stores bytes in R, G, B, A order; black and white read the
    // same either way.
    return half;
}

QImage VaseWidget::traceOutlines(OutlineList& contours, const QImage& image)
{
    // The tracer lives only for this call, so its signalAddMaximun connection ends with it.
    OutlineTracer tracer;
    connect(&tracer, &OutlineTracer::signalAddMaximun, this, &VaseWidget::signalAddMaximun);
    return tracer.traceOutlines(contours, image);
}

void VaseWidget::generateRotate()
{
    const QImage rendered = renderFigures();
    OutlineList contours;
    {
        // The block frees the folded picture before meshing begins.
        const QImage half = foldOntoLeftHalf(rendered);
        traceOutlines(contours, half);
    }
    // Working is replaced rather than cleared, so a mesh already handed to result stays as it was.
    if (working->n_faces() > 0)
        working = std::make_shared<OMesh>();
    // Shifting x by half the canvas puts the axis at x 0: on an 800-px canvas, pixel 120 becomes
    // -280.
    const int halfWidth = editorWidget->canvasWidget()->width() / 2;
    for (const Outline& contour : contours) {
        // Outlines with 20 or fewer points are skipped and send no progress value.
        if (contour.size() <= 20)
            continue;
        PointList profile = contour;
        for (Vec3& p : profile)
            p.raw(0) -= halfWidth;
        RotationMeshGenerator generator;
        // Every kept outline is added into the same working mesh.
        generator.generate(profile, working, 6.0);
        emit signalAddValue(contour.size());
    }
    // The quarter turn about X and the division by 3 run only when the tracer found some outline.
    if (!contours.isEmpty())
        turnAboutX(*working, -1.5707963265, 3.0);
    // Sent even when no outline was long enough; generateSolid never sends it.
    emit signalFinish();
}

void VaseWidget::generateSolid()
{
    const QImage rendered = renderFigures();
    OutlineList contours;
    const QImage blackAndWhite = traceOutlines(contours, rendered);
    // Whether the pixels make a face decides alone whether generation goes
    // on; the faces come from the outlines.
    if (!FilledShapeMesh::pixelsMakeFace(blackAndWhite))
        return;
    // The traced outlines, not the picture, give the faces.
    FilledShapeMesh::remeshFromOutlines(*working, contours);
    working->update_normals();
    // Extrudes 50 units from the rendered picture. On failure the mesh stays flat and unturned.
    if (!FilledShapeMesh::extrudeShape(rendered, 50.0, *working))
        return;
    // A quarter turn the other way from rotate mode, with no scaling.
    turnAboutX(*working, 1.5707963265, 1.0);
    working->update_normals();
}

void VaseWidget::slotGenerateModel()
{
    // Only std::exception is caught here; any other thrown type leaves this slot.
    try {
        if (modeValue == 1)
            generateRotate();
        else
            generateSolid();
    } catch (const std::exception&) {
        // Nothing half built goes out.
        working = std::make_shared<OMesh>();
    }
}

// This slot and the three below only forward to OutlineTracer's static steps.
bool VaseWidget::getStartPoint(const QImage& image, int width_, int height_)
{
    return OutlineTracer::getStartPoint(image, width_, height_);
}

Vec2 VaseWidget::getNextPoint(const QImage& image, int last_width_, int last_height_, int width_,
                              int height_)
{
    return OutlineTracer::getNextPoint(image, last_width_, last_height_, width_, height_);
}

Vec2 VaseWidget::rotateCW(const Vec2& site)
{
    return OutlineTracer::rotateCW(site);
}

Vec2 VaseWidget::rotateAC(const Vec2& site)
{
    return OutlineTracer::rotateAC(site);
}

void VaseWidget::slotBackToRender() {}

void VaseWidget::slotSaveModel()
{
    const QString path = SaveDialog::getSaveFileName(this, QStringLiteral("file"), QStringLiteral("../"),
                                                     QStringLiteral("(*.stl)"));
    // Saves working, not result, and does nothing on a cancelled dialog or an empty mesh.
    if (path.isEmpty() || working->n_faces() == 0)
        return;
    // OpenMesh logging is quiet only while this object lives, which spans the write.
    const QuietOpenMeshLog quiet;
    QString reason;
    if (!MeshFileWriter::write(path, *working, false, &reason))
        QMessageBox::warning(this, windowTitle(),
                             tr("The model could not be saved to %1: %2")
                                 .arg(QDir::toNativeSeparators(path), reason));
}

void VaseWidget::slotOutputMesh()
{
    // result shares working's mesh instead of copying it. An empty working leaves any earlier
    // result in place.
    if (working->n_faces() > 0)
        result = working;
    // hide() sends no close event, so closeEvent does not run and the result survives.
    hide();
}

void VaseWidget::slotCloseWidget()
{
    close();
}

void VaseWidget::slotSwitchConstraint(bool open)
{
    // Changes only the manager: the buttons and lineConstraintValue stay as they were.
    editorWidget->figuresManager()->setClosedMode(open ? 0 : 1);
}

void VaseWidget::slotOk()
{
    // A curve still being drawn is built, so it is also stored: the design
    // kept with the model must give back what OK built.
    editorWidget->figuresManager()->finishCurrent();
    // Generation must come before output, or slotOutputMesh would publish the previous mesh.
    slotGenerateModel();
    slotOutputMesh();
}

void VaseWidget::slotCancel()
{
    // Closing goes through closeEvent, which drops any result.
    close();
}

void VaseWidget::slotOpenLineConstraint()
{
    // 0 records free draw, so leaving select mode later returns to it.
    lineConstraintValue = 0;
    freeDrawTool->setChecked(true);
    fillDrawTool->setChecked(false);
    selectTool->setChecked(false);
    editorWidget->slotChangeMode(false);
    editorWidget->figuresManager()->setClosedMode(0);
    update();
}

void VaseWidget::slotCloseLineConstraint()
{
    lineConstraintValue = 1;
    fillDrawTool->setChecked(true);
    freeDrawTool->setChecked(false);
    selectTool->setChecked(false);
    editorWidget->figuresManager()->setClosedMode(1);
    editorWidget->slotChangeMode(false);
    update();
}

void VaseWidget::slotSelectMode(bool t)
{
    if (t) {
        selectTool->setChecked(true);
        freeDrawTool->setChecked(false);
        fillDrawTool->setChecked(false);
    } else if (lineConstraintValue == 1) {
        slotCloseLineConstraint();
    } else {
        slotOpenLineConstraint();
    }
}

void VaseWidget::closeEvent(QCloseEvent* event)
{
    // Closing drops the result; the dialog still closes.
    result.reset();
    // The result is dropped before the dialog is hidden, so a closed dialog never leaves a result.
    event->accept();
    hide();
}

void VaseWidget::resizeEvent(QResizeEvent*) {}

}  // namespace Plugins
}  // namespace ZEL
