// The G-code panel (layer controls, opening without writing, saving), the
// segment filter, the slicing dialog's progress lines, the settings dialogs
// and the support run.

#include "PrintTabFixture.h"

#include "app/print/ConfigDialog.h"
#include "app/print/GCodeEditor.h"
#include "app/print/GCodePanel.h"
#include "app/print/GCodeParserThread.h"
#include "app/print/GCodePath.h"
#include "app/print/GCodePoint3D.h"
#include "app/print/GCodeScene.h"
#include "app/print/Setting.h"
#include "app/print/SettingRowWidget.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/print/SlicingDialog.h"
#include "app/print/SupportDialog.h"
#include "app/print/SupportGeneratorThread.h"
#include "common/UiGlobals.h"
#include "common/savedialog/SaveDialog.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QGroupBox>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QScrollBar>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

class PrintWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
        dir = TestPaths::freshDir("panel");
    }
    void TearDown() override { delete Config::instance(); }

    // Loads a file into the panel and waits for its parse.
    static void loadAndWait(GCodePanel& panel, const QString& file, bool slicerOutput)
    {
        panel.loadGCodeFile(file, slicerOutput);
        ASSERT_TRUE(panel.parserThread->wait(10000));
        QCoreApplication::processEvents();
    }

    QString dir;
};

ZEL::GCodePoint3D point(int layer, int type)
{
    ZEL::GCodePoint3D p;
    p.layer = layer;
    p.type = type;
    return p;
}

}  // namespace

TEST(GCodeSegmentFilter, LayersTravelAndFill)
{
    using P = ZEL::GCodePoint3D;
    struct Case {
        int aLayer, bLayer, bType, low, high;
        bool shown;
    };
    const Case cases[] = {
        {99, 99, P::Travel, 0, 99, true},    // travel on the top layer shown
        {98, 98, P::Travel, 0, 99, false},   // ... and not below it
        {94, 94, P::Fill, 0, 99, true},      // fill on the top six layers
        {93, 93, P::Fill, 0, 99, false},
        {50, 50, P::OuterWall, 0, 99, true},
        {39, 40, P::OuterWall, 40, 40, false},  // starts below the range
        {40, 40, P::InnerWall, 40, 40, true},
        {40, 41, P::InnerWall, 40, 40, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.aLayer << "->" << c.bLayer << " type " << c.bType);
        EXPECT_EQ(GCodeScene::segmentShown(point(c.aLayer, P::OuterWall), point(c.bLayer, c.bType),
                                           c.low, c.high),
                  c.shown);
    }
}

TEST_F(PrintWindows, PanelControlColumnWidthAndDigitScrambler)
{
    REQUIRE_DISPLAY();
    GCodePanel panel;
    EXPECT_EQ(panel.controls->minimumWidth(), 288);
    EXPECT_EQ(panel.controls->maximumWidth(), 288);

    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"0123456789", "8731946025"},
        {"G1 X12.5 Y-30 E7", "G7 X73.4 Y-18 E0"},
        {"", ""},
        {"abc;XYZ .-+", "abc;XYZ .-+"},
        // Only ASCII digits: a NUL, an Arabic-Indic and a full-width digit stay.
        {QString("1") + QChar(0) + QChar(0x0663) + QChar(0xFF13) + "9",
         QString("7") + QChar(0) + QChar(0x0663) + QChar(0xFF13) + "5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        QString text = c.in;
        panel.encrypt(text);
        EXPECT_EQ(text, c.out);
    }
    // Every digit gets a different one: the ten form a permutation.
    QString all = "0123456789";
    panel.encrypt(all);
    std::string sorted = all.toStdString();
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, "0123456789");
}

namespace {

// Runs ask() while a timer answers the file dialog it opens: dir receives
// the folder the dialog starts in, and the dialog is cancelled.
template <typename Ask>
void cancelFileDialog(Ask ask, QString& dir, QString& title)
{
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                dir = QFileInfo(d->directory().absolutePath()).canonicalFilePath();
                title = d->windowTitle();
                d->reject();
            }
    });
    ask();
}

}  // namespace

// The panel is a dialog window with minimise, maximise and close buttons.
// "open" starts in the folder above the working folder; "Save", which has
// no folder of its own, in the user's documents.
TEST_F(PrintWindows, PanelWindowAndWhereItsFileDialogsStart)
{
    REQUIRE_DISPLAY();
    GCodePanel panel;
    EXPECT_EQ(panel.windowType(), Qt::Dialog);
    for (Qt::WindowType hint : {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
                                Qt::WindowCloseButtonHint})
        EXPECT_TRUE(panel.windowFlags() & hint) << hint;

    QString started, title;
    cancelFileDialog([&] { EXPECT_FALSE(panel.slot_openFiledialog()); }, started, title);
    EXPECT_EQ(title, "Import gcode...");
    EXPECT_EQ(started, QFileInfo(QStringLiteral("..")).canonicalFilePath());

    ASSERT_TRUE(QDir().mkpath(ZEL::SaveDialog::defaultFolder()));
    writeTestFile(dir + "/shown.gcode", ";LAYER:0\nG1 X1 Y1\n");
    loadAndWait(panel, dir + "/shown.gcode", false);
    // The panel has no title of its own, whatever it shows.
    for (bool slicerOutput : {false, true}) {
        loadAndWait(panel, dir + "/shown.gcode", slicerOutput);
        EXPECT_TRUE(panel.windowTitle().isEmpty()) << panel.windowTitle().toStdString();
    }
    started.clear();
    cancelFileDialog([&] { EXPECT_FALSE(panel.slotSaveDialog()); }, started, title);
    EXPECT_EQ(title, "Save GCode file...");
    EXPECT_EQ(started, QFileInfo(ZEL::SaveDialog::defaultFolder()).canonicalFilePath());
}

// The layer count a file states sets the parse's bar, the label and the
// layer controls, also when it states none or fewer.
TEST_F(PrintWindows, AStatedLayerCountSetsTheControlsWhateverItIs)
{
    REQUIRE_DISPLAY();
    GCodePanel panel;
    struct Case {
        int stated;
        const char* label;
        int highest;  // of the controls (a range never ends below its start)
    };
    for (const Case c : {Case{120, "119", 119}, Case{1, "0", 0}, Case{0, "-1", 0}, Case{-3, "-4", 0}}) {
        SCOPED_TRACE(c.stated);
        panel.setReadyLoading(c.stated);
        EXPECT_FALSE(panel.parseProgress->isHidden());
        EXPECT_EQ(panel.parseProgress->value(), 0);
        EXPECT_EQ(panel.layerLabel->text(), c.label);
        for (QAbstractSlider* s : {static_cast<QAbstractSlider*>(panel.minSlider),
                                   static_cast<QAbstractSlider*>(panel.maxSlider)}) {
            EXPECT_EQ(s->minimum(), 0);
            EXPECT_EQ(s->maximum(), c.highest);
        }
        EXPECT_EQ(panel.maxSpinBox->maximum(), c.highest);
    }
}

TEST_F(PrintWindows, LayerControlsFollowTheParsedFile)
{
    REQUIRE_DISPLAY();
    QByteArray text = ";LAYER_COUNT:120\n";
    for (int layer = 0; layer < 120; ++layer)
        text += ";LAYER:" + QByteArray::number(layer) + "\n;TYPE:WALL-OUTER\nG1 X" +
                QByteArray::number(layer) + " Y1\nG1 X" + QByteArray::number(layer) + " Y2\n";
    writeTestFile(dir + "/layers.gcode", text);
    GCodePanel panel;
    loadAndWait(panel, dir + "/layers.gcode", false);
    EXPECT_EQ(panel.minSlider->minimum(), 0);
    EXPECT_EQ(panel.maxSlider->maximum(), 119);
    EXPECT_EQ(panel.maxSpinBox->maximum(), 119);
    EXPECT_EQ(panel.layerLabel->text(), "119");
    EXPECT_TRUE(panel.allLayerButton->isChecked());
    EXPECT_EQ(panel.scene->lowShown, 0);
    EXPECT_EQ(panel.scene->highShown, 119);
    // Every segment of the walls is drawn, the last one included.
    EXPECT_EQ(panel.scene->shownSegmentCount(), 120 * 2 - 1);
    // The controls span the file; their values stay where they were.
    EXPECT_EQ(panel.minSpinBox->value(), 0);
    EXPECT_EQ(panel.maxSpinBox->value(), 0);
    EXPECT_EQ(panel.maxSlider->value(), 0);

    panel.singleLayerButton->setChecked(true);
    panel.maxSlider->setValue(30);
    EXPECT_EQ(panel.minSlider->value(), 30);
    EXPECT_EQ(panel.minSpinBox->value(), 30);
    EXPECT_EQ(panel.maxSpinBox->value(), 30);
    EXPECT_EQ(panel.scene->lowShown, 30);
    EXPECT_EQ(panel.scene->highShown, 30);

    panel.rangeLayerButton->setChecked(true);
    panel.maxSlider->setValue(50);
    panel.minSlider->setValue(60);  // the lower end pushes the upper one
    EXPECT_EQ(panel.maxSlider->value(), 60);
    // Back to all layers: the all-layers pair, which no layer's travel or
    // fill reaches.
    panel.allLayerButton->setChecked(true);
    EXPECT_EQ(panel.scene->lowShown, -1);
    EXPECT_EQ(panel.scene->highShown, 999999);
    panel.rangeLayerButton->setChecked(true);

    // "First Row" and "Last Row" show the chosen layers' lines: layer n
    // starts on row 1 + 4n and ends on row 4 + 4n.
    panel.moveCursorToFirstLayerRow();
    EXPECT_EQ(panel.editor->currentRow, 241);
    EXPECT_EQ(panel.editor->lineAt(241), ";LAYER:60");
    EXPECT_EQ(panel.editor->topRow, 241);
    panel.maxSlider->setValue(119);
    panel.moveCursorToLastLayerRow();
    EXPECT_EQ(panel.editor->currentRow, panel.editor->lineCount() - 1);
    panel.maxSlider->setValue(70);
    panel.moveCursorToLastLayerRow();
    EXPECT_EQ(panel.editor->currentRow, 284);
    EXPECT_EQ(panel.editor->lineAt(285), ";LAYER:71");
    EXPECT_EQ(panel.editor->layerRow(120, false), -1);  // no such layer
}

TEST_F(PrintWindows, ASecondFileWaitsForTheFirstParseAndShowsItsPath)
{
    REQUIRE_DISPLAY();
    // A first file long enough that its parse is still under way when the
    // second is asked for.
    QByteArray big = ";LAYER:0\n;TYPE:WALL-OUTER\n";
    const int moves = 400000;
    big.reserve(moves * 16);
    for (int i = 0; i < moves; ++i)
        big += "G1 X" + QByteArray::number(i % 100) + " Y" + QByteArray::number(i % 7) + "\n";
    writeTestFile(dir + "/first.gcode", big);
    writeTestFile(dir + "/second.gcode", ";LAYER:0\nG1 X1 Y1\nG1 X2 Y2\n;LAYER:1\nG1 X3 Y3\n");
    GCodePanel panel;
    panel.loadGCodeFile(dir + "/first.gcode", false);
    if (!panel.parserThread->isRunning())
        GTEST_SKIP() << "the first parse ended before the second file was asked for";
    panel.loadGCodeFile(dir + "/second.gcode", false);
    // The first parse was awaited and its path handed to the scene.
    ASSERT_NE(panel.scene->currentPath(), nullptr);
    EXPECT_EQ(panel.scene->currentPath()->size(), moves);
    // Then the second file's.
    ASSERT_TRUE(panel.parserThread->wait(10000));
    QCoreApplication::processEvents();
    ASSERT_NE(panel.scene->currentPath(), nullptr);
    EXPECT_EQ(panel.scene->currentPath()->size(), 3);
    EXPECT_EQ(panel.scene->highestLayer, 1);
}

TEST_F(PrintWindows, OpeningNeverWritesAndSavingWritesWhatIsShown)
{
    REQUIRE_DISPLAY();
    const QByteArray legacy = ";Generated with Cura_SteamEngine 15.01\n;LAYER:0\nG1 X1 Y1\n"
                              "G1 X2 Y2\n;End GCode\nM84\n";
    const QString file = dir + "/legacy.gcode";
    writeTestFile(file, legacy);
    GCodePanel panel;
    loadAndWait(panel, file, false);
    EXPECT_EQ(readTestFile(file), legacy);  // byte for byte
    EXPECT_EQ(panel.editor->lineAt(0), ";Generated with TARVO");
    EXPECT_EQ(panel.editor->lineCount(), 5);  // up to and including ";End GCode"

    // The slicer's output: start code in front, saved with start and end.
    const QString output = dir + "/Slicing.gcode";
    const QByteArray sliced = ";FLAVOR:Marlin\n;Generated with Cura_SteamEngine 4.13.0\n;LAYER:0\nG1 X5 Y5\n"
                              ";End GCode\nM84\n";
    writeTestFile(output, sliced);
    loadAndWait(panel, output, true);
    const QStringList start = Config::startGCode().split('\n');
    EXPECT_EQ(panel.editor->lineAt(start.size() - 2), start.at(start.size() - 2));
    EXPECT_EQ(panel.editor->lineAt(start.size() + 1), ";Generated with TARVO");
    ASSERT_TRUE(panel.saveTo(dir + "/saved.gcode"));
    auto withoutDate = [](QByteArray text) {
        const int at = text.indexOf(";Sliced by TARVO: ");
        return at < 0 ? text : text.remove(at, text.indexOf('\n', at) - at);
    };
    const QByteArray expected = Config::startGCode().toUtf8()
                                + ";FLAVOR:Marlin\n;Generated with TARVO" + QByteArray(18, ' ')
                                + "\n;LAYER:0\nG1 X5 Y5\n;End GCode\nM84\n"
                                + Config::endGCode().toUtf8();
    EXPECT_EQ(withoutDate(readTestFile(dir + "/saved.gcode")), withoutDate(expected));
    EXPECT_EQ(readTestFile(output), sliced);
    EXPECT_FALSE(panel.saveTo(dir + "/no such folder/x.gcode"));
}

TEST_F(PrintWindows, TextViewSelectionAndCopy)
{
    REQUIRE_DISPLAY();
    writeTestFile(dir + "/t.gcode", "G1 X1 Y1\nG1 X22 Y22\nG0 X333 Y333\n;LAYER:0\n");
    GCodePanel panel;
    loadAndWait(panel, dir + "/t.gcode", false);
    GCodeEditor* e = panel.editor;
    e->setSelection(0, 3, 2, 2);
    EXPECT_EQ(e->selectedText(), "X1 Y1\nG1 X22 Y22\nG0");
    e->setSelection(2, 2, 0, 3);  // the other direction
    EXPECT_EQ(e->selectedText(), "X1 Y1\nG1 X22 Y22\nG0");
    e->setSelection(1, 3, 1, 6);
    EXPECT_EQ(e->selectedText(), "X22");
    e->clear();
    EXPECT_EQ(e->lineCount(), 0);

    // The default font at 13 pixels times the interface scale; a cell is a
    // tenth of "wwwwwwwwww".
    EXPECT_EQ(e->font().family(), QFont().family());
    EXPECT_EQ(e->font().pixelSize(), int(13 * uiScaleFactor()));
    EXPECT_EQ(e->charWidth, QFontMetrics(e->font()).horizontalAdvance("wwwwwwwwww") / 10);

    // A glyph wider than a cell takes two: the click lands a column on.
    writeTestFile(dir + "/wide.gcode", "WG1 X1\n");
    loadAndWait(panel, dir + "/wide.gcode", false);
    e->repaint();  // the gutter is measured when painting
    ASSERT_GT(QFontMetrics(e->font()).horizontalAdvance(QChar('W')), e->charWidth);
    ASSERT_LE(QFontMetrics(e->font()).horizontalAdvance(QChar('G')), e->charWidth);
    const int y = e->lineHeight / 2;
    int row = -1, column = -1;
    e->positionAt(QPoint(e->gutterWidth + 2 * e->charWidth - 1, y), row, column);
    EXPECT_EQ(column, 0);
    e->positionAt(QPoint(e->gutterWidth + 2 * e->charWidth + 1, y), row, column);
    EXPECT_EQ(column, 1);
    e->positionAt(QPoint(e->gutterWidth + 3 * e->charWidth + 1, y), row, column);
    EXPECT_EQ(column, 2);
}

namespace {

// A text view with scroll bars 20 pixels thick, shown in a window of its
// own.
struct ShownTextView {
    ShownTextView()
    {
        vertical->setFixedWidth(20);
        horizontal->setFixedHeight(20);
        window.resize(400, 400);
        window.show();
    }
    QWidget window;
    QScrollBar* vertical = new QScrollBar(Qt::Vertical, &window);
    QScrollBar* horizontal = new QScrollBar(Qt::Horizontal, &window);
    GCodeEditor* view = new GCodeEditor(&window, vertical, horizontal);
};

}  // namespace

// The rows and columns that fit leave out the two bars' thickness, and the
// bar's range follows; clearing keeps the caret, the selection's anchor and
// the scroll position, so the next text shows at the same place; a double
// click only repaints.
TEST_F(PrintWindows, TextViewPlacesWhatFitsAndKeepsItsPlace)
{
    REQUIRE_DISPLAY();
    ShownTextView shown;
    GCodeEditor* e = shown.view;
    QByteArray text;
    for (int i = 0; i < 30; ++i)
        text += "G1 X" + QByteArray::number(i) + "\n";
    writeTestFile(dir + "/thirty.gcode", text);
    ASSERT_TRUE(e->loadFile(dir + "/thirty.gcode"));
    e->setGeometry(0, 0, 300, 8 * e->lineHeight + 20);
    e->repaint();  // measures the gutter
    e->setGeometry(0, 0, 301, 8 * e->lineHeight + 20);
    EXPECT_EQ(e->visibleRows, 8);
    EXPECT_EQ(e->visibleColumns,
              int(std::ceil(float(301 - 20 - e->gutterWidth) / float(e->charWidth))));
    EXPECT_EQ(shown.vertical->maximum(), 30 - 8 + 1);
    EXPECT_EQ(shown.vertical->pageStep(), 10);  // the bar's own, not the rows that fit

    shown.vertical->setValue(12);
    e->setSelection(13, 1, 15, 2);
    e->clear();
    EXPECT_EQ(shown.vertical->value(), 12);
    EXPECT_EQ(e->topRow, 12);
    EXPECT_EQ(e->anchorRow, 13);
    EXPECT_EQ(e->caretRow, 15);
    ASSERT_TRUE(e->loadFile(dir + "/thirty.gcode"));
    EXPECT_EQ(e->topRow, 12);
    EXPECT_EQ(e->selectedText(), "1 X13\nG1 X14\nG1");

    const QPoint elsewhere(e->gutterWidth + 2, 2);
    QMouseEvent click(QEvent::MouseButtonDblClick, elsewhere, e->mapToGlobal(elsewhere),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &click);
    EXPECT_EQ(e->selectedText(), "1 X13\nG1 X14\nG1");
    EXPECT_EQ(e->currentRow, -1);
}

// A parameter's letter or digit colours what follows only when it is shown:
// scrolled sideways past "X", the letters after it keep the word's colour.
// The caret takes the colour the last row left, and below the rows the
// window shows through.
TEST_F(PrintWindows, TextViewColoursFollowWhatIsShown)
{
    REQUIRE_DISPLAY();
    ShownTextView shown;
    GCodeEditor* e = shown.view;
    writeTestFile(dir + "/words.gcode", "G1 Xwwww ;c\n");
    ASSERT_TRUE(e->loadFile(dir + "/words.gcode"));
    e->setGeometry(0, 0, 300, 200);
    shown.horizontal->setValue(4);
    e->caretVisible = true;
    const QImage picture = e->grab().toImage();
    const int y0 = 0, y1 = e->lineHeight;
    const int x0 = e->gutterWidth, x1 = e->gutterWidth + 4 * e->charWidth;
    int red = 0, teal = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0 + 1; x < x1; ++x) {
            const QColor c = picture.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 100 && c.blue() < 100;
            teal += c.red() < 60 && c.green() > 60 && c.blue() > 60 && c.blue() < 200;
        }
    EXPECT_EQ(red, 0);
    EXPECT_GT(teal, 0);
    // The caret before the first column shown, in the comment's dark green.
    EXPECT_EQ(picture.pixelColor(e->gutterWidth, e->lineHeight / 2), QColor(Qt::darkGreen));
    const QColor window = e->palette().color(QPalette::Window);
    ASSERT_NE(window, QColor(Qt::white));
    EXPECT_EQ(picture.pixelColor(150, 3 * e->lineHeight), window);
}

TEST_F(PrintWindows, SupportDialogIsABareProgressBar)
{
    ZEL::SupportDialog dialog;
    EXPECT_TRUE(dialog.windowTitle().isEmpty());
    EXPECT_EQ(dialog.findChildren<QWidget*>().size(), 1);
    dialog.slot_init(40, QStringLiteral("Init_VoxelMap"));
    EXPECT_EQ(dialog.progressBar->maximum(), 40);
    EXPECT_EQ(dialog.progressBar->value(), 0);
    dialog.slot_set_pos(25);
    EXPECT_EQ(dialog.progressBar->value(), 25);
    dialog.slot_finish();
    EXPECT_EQ(dialog.progressBar->value(), 0);
}

TEST_F(PrintWindows, SlicingDialogReadsProgressLines)
{
    SlicingDialog dialog;
    // Before the layer count: N = 0, on the bar's own range of 0..100.
    EXPECT_EQ(dialog.progressBar->maximum(), 100);
    EXPECT_FALSE(dialog.textView->isReadOnly());
    dialog.addText("Progress:inset:5:12");
    EXPECT_EQ(dialog.progressBar->maximum(), 100);
    EXPECT_EQ(dialog.progressBar->value(), 5);
    dialog.addText("Layer count: 12");
    EXPECT_EQ(dialog.progressBar->maximum(), 36);
    dialog.addText("Progress:inset:5:12");
    EXPECT_EQ(dialog.progressBar->value(), 5);
    dialog.addText("Progress:skin:3:12");
    EXPECT_EQ(dialog.progressBar->value(), 15);
    dialog.addText("Progress:export:12:12");
    EXPECT_EQ(dialog.progressBar->value(), 36);
    dialog.addText("Print time: x");
    dialog.addText("");
    dialog.addText("Stop Slicing");
    const QStringList lines = dialog.textView->toPlainText().split('\n');
    EXPECT_EQ(lines, QStringList({"Progress:inset:5:12", "Layer Count:12", "Progress:inset:5:12",
                                  "Progress:skin:3:12", "Progress:export:12:12", "Stop Slicing"}));

    // A number is the whole text around it, or 0.
    SlicingDialog other;
    other.addText("Layer count: 12 layers");
    EXPECT_EQ(other.progressBar->maximum(), 0);
    other.addText("Layer count: 12\r");
    EXPECT_EQ(other.progressBar->maximum(), 36);
    other.addText("Progress:skin:3x:12");
    EXPECT_EQ(other.progressBar->value(), 12);
    other.addText("Filament: 1234");
    other.addText("Layer count: -5");
    EXPECT_EQ(other.layerCount, -5);
    EXPECT_EQ(other.textView->toPlainText().split('\n'),
              QStringList({"Layer Count:0", "Layer Count:12", "Progress:skin:3x:12",
                           "Filament:1 m 234 mm;  Filament Weight:3.68047g;  ",
                           "Layer Count:-5"}));

    QSignalSpy preview(&dialog, &SlicingDialog::signalShowGcodePanl);
    dialog.afterSlicingDialogDone();
    EXPECT_TRUE(preview.wait(5000));
    EXPECT_EQ(preview.size(), 1);
}

TEST_F(PrintWindows, SettingsDialogsStoreWhatIsTypedWithoutApplyingTheRange)
{
    ConfigDialog machine(QStringLiteral("machine"));
    EXPECT_EQ(machine.rows.size(), 4);
    EXPECT_TRUE(machine.tabButtons.isEmpty());
    ConfigDialog expert(QStringLiteral("expert"));
    EXPECT_EQ(expert.tabButtons.size(), 9);
    EXPECT_TRUE(expert.tabButtons.at(0)->isChecked());
    expert.showPage(2);
    for (int i = 0; i < expert.pages.size(); ++i) {
        EXPECT_EQ(expert.tabButtons.at(i)->isChecked(), i == 2);
        EXPECT_EQ(expert.pages.at(i)->isHidden(), i != 2);
    }

    ConfigDialog basic(QStringLiteral("basic"));
    auto rowOf = [&](const char* key) -> SettingRowWidget* {
        for (SettingRowWidget* row : basic.rows)
            if (row->setting->key == QLatin1String(key))
                return row;
        return nullptr;
    };
    SettingRowWidget* layer = rowOf("layer_height");
    SettingRowWidget* fill = rowOf("fill_density");
    SettingRowWidget* speed = rowOf("print_speed");
    ASSERT_NE(layer, nullptr);
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(speed, nullptr);
    // Below the layer height's minimum, above the fill's maximum, and a
    // text that is not a number: the first two are stored as typed, the
    // third leaves its setting as it was, and OK goes ahead.
    static_cast<QLineEdit*>(layer->editor)->setText("0");
    static_cast<QLineEdit*>(fill->editor)->setText("150");
    static_cast<QLineEdit*>(speed->editor)->setText("");
    QSignalSpy ok(&basic, &ConfigDialog::okButtonClicked);
    MessageRecorder messages;
    EXPECT_TRUE(basic.OnOkButtonClick());
    EXPECT_EQ(ok.size(), 1);
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(Config::getNumber("layer_height"), 0.0f);
    EXPECT_EQ(Config::getInt("fill_density"), 150);
    EXPECT_EQ(Config::getNumber("print_speed"), 40.0f);

    static_cast<QLineEdit*>(layer->editor)->setText("0.15");
    static_cast<QLineEdit*>(fill->editor)->setText("20");
    EXPECT_TRUE(basic.OnOkButtonClick());
    EXPECT_EQ(ok.size(), 2);
    EXPECT_FLOAT_EQ(Config::getNumber("layer_height"), 0.15f);

    // Default then Cancel changes nothing.
    basic.OnDefualButtonClick();
    EXPECT_EQ(static_cast<QLineEdit*>(layer->editor)->text(), "0.2");
    basic.OnCancelButtonClick();
    EXPECT_FLOAT_EQ(Config::getNumber("layer_height"), 0.15f);
    EXPECT_EQ(static_cast<QLineEdit*>(layer->editor)->text(), "0.15");
}

TEST_F(PrintWindows, SettingsDialogsAreFramelessWithFixedSizes)
{
    const struct {
        const char* level;
        QSize size;
        int tabs;
        int tabHeight;
    } cases[] = {{"machine", {270, 260}, 0, 0},
                 {"basic", {400, 300}, 6, 43},
                 {"advanced", {400, 300}, 5, 52},
                 {"expert", {500, 500}, 9, 51},
                 {"support", {400, 340}, 2, 150}};
    QWidget owner;
    for (const auto& c : cases) {
        // Owned by a widget, yet still a frameless top-level window.
        auto* dialog = new ConfigDialog(QString::fromLatin1(c.level), &owner);
        EXPECT_TRUE(dialog->isWindow()) << c.level;
        EXPECT_TRUE(dialog->windowFlags() & Qt::FramelessWindowHint) << c.level;
        EXPECT_EQ(dialog->minimumSize(), c.size) << c.level;
        EXPECT_EQ(dialog->maximumSize(), c.size) << c.level;
        ASSERT_EQ(dialog->tabButtons.size(), c.tabs) << c.level;
        // The tabs share the column below the title bar: the first ones
        // one pixel higher where it does not divide evenly.
        int column = 0;
        for (QPushButton* tab : dialog->tabButtons) {
            EXPECT_GE(tab->height(), c.tabHeight) << c.level;
            EXPECT_LE(tab->height(), c.tabHeight + 1) << c.level;
            column += tab->height();
            EXPECT_EQ(tab->minimumWidth(), std::string(c.level) == "expert" ? 110 : 80);
            // A long category takes more lines rather than being cut,
            // where the button is high enough.
            const QStringList lines = tab->text().split('\n');
            EXPECT_EQ(lines.join(' '), tab->toolTip());
            for (const QString& line : lines)
                if (lines.size() > 1 && line.contains(' '))
                    EXPECT_LE(tab->fontMetrics().horizontalAdvance(line), tab->minimumWidth() - 8);
        }
        if (c.tabs > 0)
            EXPECT_EQ(column, c.size.height() - 40) << c.level;
        if (std::string(c.level) == "support")
            EXPECT_GT(dialog->tabButtons.at(0)->text().count('\n'), 0);  // "Marlo Support Algorithm"
        for (SettingRowWidget* row : dialog->rows)
            EXPECT_EQ(row->minimumWidth(), 203) << c.level;

        dialog->setWindowTitle(QStringLiteral("machine"));
        EXPECT_EQ(dialog->titleLabel->text(), QStringLiteral("machine"));
        dialog->show();
        EXPECT_EQ(dialog->size(), c.size) << c.level;
        EXPECT_FALSE(dialog->mask().isEmpty()) << c.level;  // rounded corners
        // The kit's bar buttons are the dialog's OK, Cancel and Default.
        dialog->cancelButton->click();
        EXPECT_FALSE(dialog->isVisible()) << c.level;
    }
}

TEST_F(PrintWindows, SupportRunImportsOnlyItsOwnResult)
{
    REQUIRE_DISPLAY();
    FakeModels models;
    SideBarGCodeWidget tab(&models);
    MessageRecorder messages;

    // No run without a selected model: with no model in the scene nothing
    // happens at all; with models but none selected a box says why.
    const struct {
        const char* what;
        bool anyModel;
        bool told;
    } refusals[] = {
        {"no model in the scene", false, false},
        {"nothing selected", true, true},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.what);
        models.boxes = r.anyModel ? QVector<ZEL::AABB>{FakeModels::box(-10, -10, 0, 10, 10, 20)}
                                  : QVector<ZEL::AABB>{};
        messages.shown.clear();
        tab.lastMessage.clear();
        EXPECT_FALSE(tab.slotGenerateSupport());
        // The support settings' OK asks for a run the same way.
        tab.supportConfigDialog->show();
        tab.supportConfigDialog->okButton->click();
        EXPECT_FALSE(tab.supportThread->isRunning());
        EXPECT_FALSE(tab.supportDialog->isVisible());
        EXPECT_TRUE(models.writes.isEmpty());
        if (r.told) {
            ASSERT_EQ(messages.shown.size(), 2);
            EXPECT_EQ(messages.lastText(), tab.lastMessage);
            EXPECT_FALSE(tab.lastMessage.isEmpty());
        } else {
            EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
            EXPECT_TRUE(tab.lastMessage.isEmpty());
        }
    }

    models.selected = 1;
    models.floating = true;
    QSignalSpy ended(&tab, &SideBarGCodeWidget::supportEnded);
    ASSERT_TRUE(tab.slotGenerateSupport());
    EXPECT_FALSE(tab.slotGenerateSupport());  // one run at a time
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());
    EXPECT_TRUE(models.lastWriteSelected);
    ASSERT_EQ(models.imported.size(), 1);
    EXPECT_TRUE(models.imported.at(0).endsWith("/support/s.stl"));
    EXPECT_EQ(models.importedColour, QColor(255, 200, 200));

    // An input that cannot be written: no run, nothing imported.
    models.failWrites = true;
    EXPECT_FALSE(tab.slotGenerateSupport());
    EXPECT_EQ(models.imported.size(), 1);
}

TEST_F(PrintWindows, PrintMenuOffersTheTabsCommands)
{
    REQUIRE_DISPLAY();
    FakeModels models;
    models.boxes.clear();  // "Slicing" then only opens the panel
    SideBarGCodeWidget tab(&models);
    ASSERT_NE(tab.printMenu, nullptr);
    EXPECT_EQ(tab.printMenu->title(), "3DPrint");
    auto* button = tab.findChild<QToolButton*>("PrintMenuButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->menu(), tab.printMenu);

    QStringList texts;
    for (QAction* a : tab.printMenu->actions())
        texts << a->text();
    EXPECT_EQ(texts, QStringList({"machine setting", "basic setting", "advanced setting",
                                  "expert setting", "", "Slicing", "Open G-code...", "",
                                  "support setting"}));

    // Each settings entry shows its own dialog, a frameless window.
    const struct {
        int action;
        ConfigDialog* dialog;
    } dialogs[] = {{0, tab.machineConfigDialog},
                   {1, tab.basicConfigDialog},
                   {2, tab.advancedConfigDialog},
                   {3, tab.expertConfigDialog},
                   {8, tab.supportConfigDialog}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(texts.at(d.action).toStdString());
        EXPECT_FALSE(d.dialog->isVisible());
        tab.printMenu->actions().at(d.action)->trigger();
        EXPECT_TRUE(d.dialog->isVisible());
        EXPECT_TRUE(d.dialog->isWindow());
        EXPECT_TRUE(d.dialog->windowFlags() & Qt::FramelessWindowHint);
        EXPECT_FALSE(d.dialog->titleLabel->text().isEmpty());
        d.dialog->OnCancelButtonClick();
    }

    // "Slicing" is the Slice button: a new panel, here without a run.
    tab.printMenu->actions().at(5)->trigger();
    ASSERT_FALSE(tab.gcodePanel.isNull());
    EXPECT_TRUE(tab.gcodePanel->isVisible());
    EXPECT_FALSE(tab.gcodePanel->sliceSceneButton->isEnabled());
    EXPECT_TRUE(models.writes.isEmpty());

    // "Open G-code..." cancelled leaves no panel of its own behind.
    QPointer<GCodePanel> first = tab.gcodePanel;
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w))
                d->reject();
    });
    tab.printMenu->actions().at(6)->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QList<GCodePanel*> panels = tab.findChildren<GCodePanel*>();
    EXPECT_EQ(panels.size(), 1);
    EXPECT_TRUE(panels.contains(first.data()));
}

TEST_F(PrintWindows, TabButtonsShowTheirPictures)
{
    FakeModels models;
    SideBarGCodeWidget tab(&models);
    const struct {
        const char* text;
        bool fixed;  // 100 x 120; the others keep their size hint
    } buttons[] = {{"machine", true}, {"basic", true}, {"advanced", true},
                   {"expert", false}, {"Slice", false}, {"Support", false}};
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.text);
        QToolButton* button = nullptr;
        for (QToolButton* t : tab.findChildren<QToolButton*>())
            if (t->text() == QLatin1String(b.text))
                button = t;
        ASSERT_NE(button, nullptr);
        EXPECT_FALSE(button->icon().pixmap(80, 80).isNull());
        EXPECT_EQ(button->iconSize(), QSize(80, 80));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
        if (b.fixed) {
            EXPECT_EQ(button->minimumSize(), QSize(100, 120));
            EXPECT_EQ(button->maximumSize(), QSize(100, 120));
        }
    }
}
