/*
 * Builds the PaperCut dialog: a 3D render view of a PaperModelScene beside a sheet view of the
 * unfolded parts, under a toolbar. The File menu opens a model file or one of seven bundled
 * shapes, and the buttons unfold, print, save and clear. Loading goes through the scene and
 * reports read problems in a warning box. Unfolding hands the scene's nets to the sheet, and
 * picking a part on the sheet stores its index in the scene. Printing and saving both draw the
 * sheet through paintSheet: one into a print preview, the other into an image file.
 */
#include "plugins/unfold/window/PaperCutMainWindow.h"

#include "common/ApplicationDataPath.h"
#include "common/savedialog/SaveDialog.h"
#include "plugins/unfold/scene/PaperModelScene.h"
#include "plugins/unfold/sheet/PaperViewWidget.h"
#include "plugins/unfold/sheetfile/SheetPictureFile.h"
#include "plugins/unfold/view/RenderWidget.h"
#include "plugins/unfold/window/SheetPrint.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGraphicsScene>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace ZEL {

PaperCutMainWindow::PaperCutMainWindow(QWidget* parent)
    : QDialog(parent), scene(std::make_shared<PaperModelScene>())
{
    setShapeFolder(applicationDataPath(QStringLiteral("data/Models/Geometric")));
    setFixedSize(1080, 700);
    setWindowTitle(tr("PaperCut"));

    renderWidget = new RenderWidget(scene, this);
    // An empty overlay makes paintGL return right after the scene, so no text is drawn until one
    // is set.
    renderWidget->slot_changeText(QString());
    // The sheet gets its parent when the layout holding it is set on the dialog.
    sheet = new PaperViewWidget();
    // The graphics scene belongs to the dialog and has the sheet's fixed size.
    sheet->setScene(new QGraphicsScene(0, 0, kSheetWidth, kSheetHeight, this));
    sheet->setFixedSize(kSheetWidth, kSheetHeight);

    auto* views = new QHBoxLayout();
    views->addWidget(renderWidget);
    views->addWidget(sheet);

    // The toolbar has to exist before the vertical layout adds it below.
    buildToolBar();
    connect(sheet, &PaperViewWidget::ithPartSelected, this,
            &PaperCutMainWindow::slot_change_selected_part);

    auto* layout = new QVBoxLayout();
    layout->addWidget(toolBar);
    layout->addLayout(views);
    setLayout(layout);
}

PaperCutMainWindow::~PaperCutMainWindow() = default;

void PaperCutMainWindow::setShapeFolder(const QString& folder)
{
    // A missing slash is appended so that loadShape can join names directly, for example folder +
    // "/" + "0.stl".
    shapePrefix = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

void PaperCutMainWindow::buildToolBar()
{
    toolBar = new QToolBar(this);
    fileMenu = new QMenu(tr("File"), this);
    struct Shape {
        QString text;
        void (PaperCutMainWindow::*slot)();
    };
    // The order of this table fixes the menu order and the object names shape0 to shape6.
    const Shape shapes[] = {
        {tr("cube"), &PaperCutMainWindow::slot_load_shortcut_0},
        {tr("cylinder"), &PaperCutMainWindow::slot_load_shortcut_1},
        {tr("parimid"), &PaperCutMainWindow::slot_load_shortcut_2},
        {tr("halfcylinder"), &PaperCutMainWindow::slot_load_shortcut_3},
        {tr("hexbeam"), &PaperCutMainWindow::slot_load_shortcut_4},
        {tr("probala"), &PaperCutMainWindow::slot_load_shortcut_5},
        {tr("circletube"), &PaperCutMainWindow::slot_load_shortcut_6},
    };
    // Open comes first in the menu, ahead of the shapes.
    QAction* open = fileMenu->addAction(tr("Open"));
    open->setObjectName(QStringLiteral("open"));
    connect(open, &QAction::triggered, this, &PaperCutMainWindow::slot_open_mesh);
    int index = 0;
    for (const Shape& shape : shapes) {
        QAction* action = fileMenu->addAction(shape.text);
        action->setObjectName(QStringLiteral("shape%1").arg(index++));
        connect(action, &QAction::triggered, this, shape.slot);
    }

    QAction* file = toolBar->addAction(QIcon(QStringLiteral(":/toolbar/file")), tr("File"));
    file->setMenu(fileMenu);
    struct Tool {
        const char* icon;
        QString text;
        const char* name;
        void (PaperCutMainWindow::*slot)();
    };
    const Tool tools[] = {
        {":/toolbar/expand", tr("Expand"), "expand", &PaperCutMainWindow::slot_expand_mesh},
        {":/toolbar/print", tr("Print"), "print", &PaperCutMainWindow::previewAndPrint},
        {":/toolbar/save_file", tr("Save"), "save", &PaperCutMainWindow::slot_save_pic},
        {":/toolbar/delete", tr("Clear"), "clear", &PaperCutMainWindow::slot_clear_Model},
    };
    for (const Tool& tool : tools) {
        QAction* action = toolBar->addAction(QIcon(QString::fromLatin1(tool.icon)), tool.text);
        action->setObjectName(QString::fromLatin1(tool.name));
        connect(action, &QAction::triggered, this, tool.slot);
    }
    // The buttons carry the actions' names, so scripts can press them; the
    // File button opens its menu on a plain click.
    for (QAction* action : toolBar->actions()) {
        // The buttons take their actions' object names, and the File button is named "file", so
        // they can be found by name.
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setObjectName(action == file ? QStringLiteral("file") : action->objectName());
    }
    // Instant popup opens the menu on a plain click instead of waiting for a press on the arrow.
    if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(file)))
        button->setPopupMode(QToolButton::InstantPopup);

    toolBar->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar->setIconSize(QSize(40, 40));
    toolBar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    toolBar->setAllowedAreas(Qt::TopToolBarArea);
    toolBar->setMovable(false);
    toolBar->setFixedHeight(80);
    toolBar->layout()->setAlignment(Qt::AlignVCenter);
    toolBar->layout()->setContentsMargins(0, 0, 0, 0);
}

QString PaperCutMainWindow::askMeshFile()
{
    return QFileDialog::getOpenFileName(nullptr, tr("Import Model..."), QString(),
                                        QStringLiteral("3d model (*stl *obj)"));
}

QString PaperCutMainWindow::askPictureFile(QString* selectedFilter)
{
    // selectedFilter returns the filter the user picked; slot_save_pic passes it on with the name.
    return SaveDialog::getSaveFileName(
        this, tr("Save Pic"), QString(),
        QStringLiteral("jpg Files (*.jpg);;png Files (*.png);;bmp Files (*.bmp);;gif Files "
                       "(*.gif);;svg Files (*.svg);;"),
        selectedFilter);
}

void PaperCutMainWindow::showProblem(const QString& text)
{
    QMessageBox::warning(this, windowTitle(), text);
}

// Returns false after showing the read problem. The render view is repainted only on success, and
// the sheet is left untouched either way.
bool PaperCutMainWindow::loadModel(const QString& path)
{
    const ReadProblem::Kind problem = scene->loadMesh(path);
    if (problem != ReadProblem::None) {
        showProblem(ReadProblem::message(path, problem));
        return false;
    }
    renderWidget->update();
    return true;
}

void PaperCutMainWindow::slot_open_mesh()
{
    const QString path = askMeshFile();
    if (path.isEmpty())
        return;  // the model and the sheet stay as the user arranged them
    // Only a successful open clears the sheet; the shape shortcuts below do not.
    if (loadModel(path))
        sheet->clearParts();
}

void PaperCutMainWindow::loadShape(const QString& file)
{
    loadModel(shapePrefix + file);
}

// Each shortcut loads one fixed file name from the shape folder; the menu table decides which
// entry calls which slot.
void PaperCutMainWindow::slot_load_shortcut_0()
{
    loadShape(QStringLiteral("0.stl"));
}

void PaperCutMainWindow::slot_load_shortcut_1()
{
    loadShape(QStringLiteral("1.stl"));
}

void PaperCutMainWindow::slot_load_shortcut_2()
{
    loadShape(QStringLiteral("2.stl"));
}

void PaperCutMainWindow::slot_load_shortcut_3()
{
    loadShape(QStringLiteral("4.stl"));
}

void PaperCutMainWindow::slot_load_shortcut_4()
{
    loadShape(QStringLiteral("9.stl"));
}

void PaperCutMainWindow::slot_load_shortcut_5()
{
    loadShape(QStringLiteral("10.stl"));
}

void PaperCutMainWindow::slot_load_shortcut_6()
{
    loadShape(QStringLiteral("15.stl"));
}

void PaperCutMainWindow::slot_expand_mesh()
{
    // With no faces there is nothing to unfold, so the sheet keeps its parts.
    if (scene->mesh().n_faces() == 0)
        return;
    // A large mesh takes a few seconds.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    scene->unfold();
    // The sheet is reloaded from the nets the scene has just made.
    sheet->loadParts(scene->nets());
    QApplication::restoreOverrideCursor();
    renderWidget->update();
}

void PaperCutMainWindow::slot_clear_Model()
{
    scene->clearMesh();
    sheet->clearParts();
    renderWidget->update();
}

void PaperCutMainWindow::slot_change_selected_part(int i)
{
    // Only the index is stored; no repaint is asked for here.
    scene->selectedPart = i;
}

void PaperCutMainWindow::paintSheet(QPainter& painter, const QRect& target) const
{
    // A null source rectangle renders the whole sheet view, scaled into target with its aspect
    // ratio kept.
    sheet->render(&painter, QRectF(target), QRect(), Qt::KeepAspectRatio);
}

void PaperCutMainWindow::previewAndPrint()
{
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, this);
    // The preview calls plotPic whenever it needs pages, including for the final print.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, &PaperCutMainWindow::plotPic);
    preview.resize(740, 800);
    preview.exec();
}

void PaperCutMainWindow::plotPic(QPrinter* printer)
{
    QString error;
    const SheetPainter paint = [this](QPainter& painter, const QRect& target) {
        paintSheet(painter, target);
    };
    if (printSheet(*printer, paint, &error))
        return;
    // When printing to a file, the message names that file; otherwise it names the printer.
    const QString target = printer->outputFileName().isEmpty() ? printer->printerName()
                                                               : printer->outputFileName();
    QString text = tr("Could not print to %1.").arg(target);
    if (!error.isEmpty())
        text += QLatin1Char('\n') + error;
    showProblem(text);
}

void PaperCutMainWindow::slot_save_pic()
{
    QString filter;
    const QString name = askPictureFile(&filter);
    if (name.isEmpty())
        return;
    QString error;
    const SheetPainter paint = [this](QPainter& painter, const QRect& target) {
        paintSheet(painter, target);
    };
    // An empty returned name counts as failure, and the error text is added under the message.
    if (saveSheetPicture(name, filter, sheet->size(), paint, &error).isEmpty())
        showProblem(tr("Could not save %1.").arg(name) + QLatin1Char('\n') + error);
}

}  // namespace ZEL
