/*
 * Shows one G-code file in two views, the text in a GCodeEditor and the tool paths in a
 * GCodeViewWidget's scene, with layer controls beside them. Loading reads the text at once and
 * then starts GCodeParserThread on the same file. The thread reports the layer count
 * (setReadyLoading) and its progress, and its finished signal leads to takeResult, which moves the
 * parsed path from parserThread->result into the scene. The sliders and spin boxes are kept in
 * step by changeShowMinValue and changeShowMaxValue, and applyRange turns them into the scene's
 * shown layer range.
 */
#include "app/print/GCodePanel.h"

#include "app/print/Config.h"
#include "app/print/GCodeEditor.h"
#include "app/print/GCodeParserThread.h"
#include "app/print/GCodePath.h"
#include "app/print/GCodeScene.h"
#include "app/print/GCodeViewWidget.h"
#include "common/UiGlobals.h"
#include "common/messages/MessageSink.h"
#include "common/savedialog/SaveDialog.h"
#include "common/savefile/WholeFile.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cstring>

GCodePanel::GCodePanel(QWidget* parent)
    : QDialog(parent, Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("GCodePanel"));
    viewWidget = new GCodeViewWidget(this);
    viewWidget->setParent(this);
    // The scene is kept so takeResult, applyRange and slotClearDialog can reach the path without
    // going through the view.
    scene = viewWidget->gcodeScene();
    // Scales with the display, e.g. a factor of 1.5 gives 750 pixels for both the view and the
    // height of the controls.
    const int side = int(500 * uiScaleFactor());
    viewWidget->setMinimumSize(side, side);
    viewWidget->onUnavailable = [this] {
        // Queued, so the message box opens from the panel's event loop after the callback has
        // returned, not inside it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                ZEL::MessageSink::show(
                    tr("G-code"), tr("The tool-path preview needs OpenGL with the "
                                      "compatibility profile, which this display does not "
                                      "offer. The G-code text is shown without it."));
            },
            Qt::QueuedConnection);
    };

    controls = new QGroupBox(this);
    controls->setFixedWidth(288);
    controls->setMinimumHeight(side);
    auto* column = new QVBoxLayout(controls);

    auto* textGrid = new QGridLayout;
    textGrid->setContentsMargins(0, 0, 0, 0);
    textGrid->setSpacing(0);
    auto* vbar = new QScrollBar(Qt::Vertical, controls);
    vbar->setFixedWidth(20);
    auto* hbar = new QScrollBar(Qt::Horizontal, controls);
    hbar->setFixedHeight(20);
    editor = new GCodeEditor(controls, vbar, hbar);
    textGrid->addWidget(editor, 0, 0);
    // The vertical bar spans both grid rows and the horizontal bar sits under the editor; the
    // editor sets both bars' ranges and follows their values.
    textGrid->addWidget(vbar, 0, 1, 2, 1);
    textGrid->addWidget(hbar, 1, 0);
    column->addLayout(textGrid, 2);

    parseProgress = new QProgressBar(controls);
    parseProgress->hide();
    column->addWidget(parseProgress);

    auto* modes = new QHBoxLayout;
    singleLayerButton = new QRadioButton(tr("Show Single Layer"), controls);
    rangeLayerButton = new QRadioButton(tr("Show Range Layers"), controls);
    allLayerButton = new QRadioButton(tr("Show All Layer"), controls);
    // Checked before the toggled signals are connected, so no handler runs while the widgets are
    // still being built.
    allLayerButton->setChecked(true);
    auto* modeColumn = new QVBoxLayout;
    modeColumn->addWidget(singleLayerButton);
    modeColumn->addWidget(rangeLayerButton);
    modeColumn->addWidget(allLayerButton);
    modes->addLayout(modeColumn);
    column->addLayout(modes);
    // Changing mode toggles two buttons, so applyRange runs twice; this does no harm because it
    // reads only the current state of the buttons.
    connect(singleLayerButton, &QRadioButton::toggled, this, &GCodePanel::showSingleLayer);
    connect(rangeLayerButton, &QRadioButton::toggled, this, &GCodePanel::showRangeLayer);
    connect(allLayerButton, &QRadioButton::toggled, this, &GCodePanel::showAllLayer);

    auto* layers = new QGridLayout;
    auto* firstRow = new QPushButton(tr("First Row"), controls);
    firstRow->setObjectName(QStringLiteral("row"));
    auto* lastRow = new QPushButton(tr("Last Row"), controls);
    lastRow->setObjectName(QStringLiteral("row"));
    connect(firstRow, &QPushButton::clicked, this, &GCodePanel::moveCursorToFirstLayerRow);
    connect(lastRow, &QPushButton::clicked, this, &GCodePanel::moveCursorToLastLayerRow);
    minSpinBox = new QSpinBox(controls);
    maxSpinBox = new QSpinBox(controls);
    minSlider = new QSlider(Qt::Horizontal, controls);
    maxSlider = new QSlider(Qt::Horizontal, controls);
    // A placeholder range, replaced by setReadyLoading and then by takeResult.
    minSlider->setRange(0, 100);
    maxSlider->setRange(0, 100);
    layerLabel = new QLabel(controls);
    layers->addWidget(firstRow, 0, 0);
    layers->addWidget(minSpinBox, 0, 1);
    layers->addWidget(minSlider, 0, 2);
    layers->addWidget(lastRow, 1, 0);
    layers->addWidget(maxSpinBox, 1, 1);
    layers->addWidget(maxSlider, 1, 2);
    layers->addWidget(layerLabel, 2, 0);
    column->addLayout(layers);
    // The spin box and the slider feed the same handler, which sets the other one. Qt emits
    // valueChanged only on a real change, so the re-entrant calls stop once both hold v.
    connect(minSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GCodePanel::changeShowMinValue);
    connect(minSlider, &QSlider::valueChanged, this, &GCodePanel::changeShowMinValue);
    connect(maxSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &GCodePanel::changeShowMaxValue);
    connect(maxSlider, &QSlider::valueChanged, this, &GCodePanel::changeShowMaxValue);

    auto* fileRow = new QHBoxLayout;
    auto* openButton = new QPushButton(tr("open"), controls);
    openButton->setObjectName(QStringLiteral("SLICE"));
    connect(openButton, &QPushButton::clicked, this, &GCodePanel::slot_openFiledialog);
    sliceSceneButton = new QPushButton(tr("slice scene"), controls);
    sliceSceneButton->setObjectName(QStringLiteral("SLICE"));
    fileRow->addWidget(openButton);
    fileRow->addWidget(sliceSceneButton);
    column->addLayout(fileRow, 0);
    auto* saveRow = new QHBoxLayout;
    auto* clearButton = new QPushButton(tr("clear"), controls);
    clearButton->setObjectName(QStringLiteral("SLICE"));
    connect(clearButton, &QPushButton::clicked, this, &GCodePanel::slotClearDialog);
    auto* saveButton = new QPushButton(tr("Save"), controls);
    saveButton->setObjectName(QStringLiteral("SLICE"));
    connect(saveButton, &QPushButton::clicked, this, &GCodePanel::slotSaveDialog);
    saveRow->addWidget(clearButton);
    saveRow->addWidget(saveButton);
    column->addLayout(saveRow, 1);

    parserThread = new GCodeParserThread(this);
    connect(parserThread, &GCodeParserThread::ReadyLoading, this, &GCodePanel::setReadyLoading);
    connect(parserThread, &GCodeParserThread::LoadingProgress, this,
            &GCodePanel::setLoadingProgress);
    // finished is delivered through the event loop; loadFileFromThread checks the thread's state
    // because a new parse may already have started by then.
    connect(parserThread, &QThread::finished, this, &GCodePanel::loadFileFromThread);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(controls);
    layout->addWidget(viewWidget, 1);
}

GCodePanel::~GCodePanel()
{
    // The thread is stopped and joined before the child widgets it signals are destroyed.
    parserThread->stop();
    parserThread->wait();
}

void GCodePanel::disableSliceScene()
{
    sliceSceneButton->setEnabled(false);
}

void GCodePanel::enableSliceScene()
{
    sliceSceneButton->setEnabled(true);
}

void GCodePanel::takeResult()
{
    parseProgress->hide();
    ZEL::GCodePath* result = parserThread->result;
    if (!result)
        return;
    // Cleared so that slotClearDialog's delete of parserThread->result cannot reach a path that
    // has already gone to the scene.
    parserThread->result = nullptr;
    const bool partial = result->isPartial();
    const int shownPoints = result->size();
    // The layer controls take the parsed range (their values stay where
    // they are, within it); then the scene shows the path's lowest to
    // highest layer. "Show All Layer" is checked: when another mode was,
    // its toggle applies the all-layers rule (-1 to 999999) instead.
    setLayerRange(result->minLayer, result->maxLayer);
    scene->setPath(result);
    allLayerButton->setChecked(true);
    viewWidget->update();
    if (partial)
        ZEL::MessageSink::show(
            windowTitle(),
            tr("The file holds more moves than memory allows to preview. The preview shows "
               "the first %1 moves, up to layer %2; the G-code itself is complete.")
                .arg(shownPoints)
                .arg(result->maxLayer));
}

void GCodePanel::setLayerRange(int low, int high)
{
    // setRange clamps the current values into the new range and can emit valueChanged, which runs
    // the change handlers and applyRange. For example, a value of 50 becomes 9 for the range 0..9.
    layerLabel->setText(QString::number(high));
    for (QSlider* s : {minSlider, maxSlider})
        s->setRange(low, high);
    for (QSpinBox* s : {minSpinBox, maxSpinBox})
        s->setRange(low, high);
}

void GCodePanel::loadFileFromThread()
{
    // A finished signal left over from a parse that loadGCodeFile already waited for arrives while
    // the next parse runs and is ignored; if no parse runs, takeResult returns early on a null
    // result.
    if (parserThread->isRunning())
        return;
    takeResult();
}

bool GCodePanel::loadGCodeFile(QString name, bool slicerOutput)
{
    if (parserThread->isRunning()) {
        // The parse under way ends first and its path is shown, as when it
        // ends on its own; then this file is read and parsed.
        parserThread->wait();
        // The path is taken here, so the queued finished signal for this parse later finds nothing
        // to take.
        takeResult();
    }
    const QStringList prefix =
        slicerOutput ? Config::startGCode().split('\n', Qt::KeepEmptyParts) : QStringList();
    ZEL::ReadProblem::Kind problem = ZEL::ReadProblem::None;
    // On failure currentFile, the slicer flag and the parser keep the previous file, so the panel
    // still shows and saves that file.
    if (!editor->loadFile(name, prefix, &problem)) {
        ZEL::MessageSink::show(windowTitle(), ZEL::ReadProblem::message(name, problem));
        return false;
    }
    currentFile = name;
    currentIsSlicerOutput = slicerOutput;
    parserThread->startParsing(name);
    return true;
}

bool GCodePanel::loadGCodeFile(QString name)
{
    return loadGCodeFile(name, false);
}

void GCodePanel::setReadyLoading(int t)
{
    // A file stating 120 layers gives a bar and layer controls spanning 0..119 until the parse
    // ends.
    parseProgress->setRange(0, t - 1);
    parseProgress->setValue(0);
    parseProgress->show();
    setLayerRange(0, t - 1);
}

void GCodePanel::setLoadingProgress(int t)
{
    parseProgress->setValue(t);
}

void GCodePanel::applyRange()
{
    if (allLayerButton->isChecked()) {
        // Every layer; no layer reaches the top, so neither travel (drawn on
        // the highest layer shown) nor fill (on the six highest) shows.
        scene->lowShown = -1;
        scene->highShown = 999999;
    } else {
        // In single-layer mode the handlers keep both spin boxes at the same value, so exactly one
        // layer is shown.
        scene->lowShown = minSpinBox->value();
        scene->highShown = maxSpinBox->value();
    }
    viewWidget->update();
}

void GCodePanel::changeShowMaxValue(int v)
{
    // Example: with min 10, lowering max to 5 also sets the min slider to 5, and its handler then
    // brings the min spin box to 5.
    if (maxSlider->value() != v)
        maxSlider->setValue(v);
    if (v < minSlider->value() || singleLayerButton->isChecked())
        minSlider->setValue(v);
    if (maxSpinBox->value() != v)
        maxSpinBox->setValue(v);
    applyRange();
}

void GCodePanel::changeShowMinValue(int v)
{
    if (minSlider->value() != v)
        minSlider->setValue(v);
    if (maxSlider->value() < v || singleLayerButton->isChecked())
        maxSlider->setValue(v);
    if (minSpinBox->value() != v)
        minSpinBox->setValue(v);
    applyRange();
}

void GCodePanel::showSingleLayer(bool)
{
    applyRange();
}

void GCodePanel::showAllLayer(bool)
{
    applyRange();
}

void GCodePanel::showRangeLayer(bool)
{
    applyRange();
}

void GCodePanel::moveCursorToFirstLayerRow()
{
    // layerRow gives -1 when the text has no such layer, and showRow then changes nothing.
    editor->showRow(editor->layerRow(minSpinBox->value(), false));
}

void GCodePanel::moveCursorToLastLayerRow()
{
    editor->showRow(editor->layerRow(maxSpinBox->value(), true));
}

void GCodePanel::slotClearDialog()
{
    // The thread is joined first so it cannot store a new result after the old one is deleted
    // here.
    parserThread->stop();
    parserThread->wait();
    // Frees a result that takeResult has not yet moved to the scene; deleting a null pointer does
    // nothing.
    delete parserThread->result;
    parserThread->result = nullptr;
    parseProgress->hide();
    editor->clear();
    scene->clearPath();
    currentFile.clear();
    currentIsSlicerOutput = false;
    viewWidget->update();
}

bool GCodePanel::slot_openFiledialog()
{
    const QString name = QFileDialog::getOpenFileName(nullptr, tr("Import gcode..."),
                                                      QStringLiteral(".."),
                                                      tr("GCode Files (*.gcode)"));
    // Short-circuits, so a cancelled dialog loads nothing and returns false.
    return !name.isEmpty() && loadGCodeFile(name, false);
}

bool GCodePanel::saveTo(const QString& fileName, QString* error)
{
    QByteArray text;
    if (currentIsSlicerOutput)
        text += Config::startGCode().toUtf8();
    // fileText leaves out the shown prefix, so the start code is written once, from Config, and
    // not twice.
    text += editor->fileText();
    if (currentIsSlicerOutput)
        text += Config::endGCode().toUtf8();
    return ZEL::WholeFile::save(fileName, text, error);
}

bool GCodePanel::slotSaveDialog()
{
    // Empty before the first load, after clear and while every load has failed.
    if (currentFile.isEmpty()) {
        ZEL::MessageSink::show(windowTitle(), tr("There is no G-code to save."));
        return false;
    }
    const QString name = ZEL::SaveDialog::getSaveFileName(this, tr("Save GCode file..."),
                                                          QString(), tr("GCode Files (*.gcode)"));
    if (name.isEmpty())
        return false;
    QString error;
    if (!saveTo(name, &error)) {
        ZEL::MessageSink::show(windowTitle(),
                                    tr("The G-code could not be saved to %1: %2").arg(name, error));
        return false;
    }
    return true;
}

void GCodePanel::encrypt(QString& gcode)
{
    // The permutation; a digit is replaced by its position in it.
    static const char order[] = "7382596104";
    for (QChar& c : gcode) {
        // Only the characters '0' to '9' are changed; zero and codes from 256 up are passed over
        // before any narrowing to char.
        const ushort code = c.unicode();
        if (code == 0 || code >= 256 || code < '0' || code > '9')
            continue;
        // Every digit occurs once in order, so strchr always finds it and the offset is 0 to 9;
        // for example '8' sits at offset 2 and becomes '2'.
        c = QLatin1Char(char('0' + (std::strchr(order, char(code)) - order)));
    }
}
