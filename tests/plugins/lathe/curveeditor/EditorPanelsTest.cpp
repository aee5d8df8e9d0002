/*
 * Tests the editor's side panels against a fully built editor: the shape buttons, the reading of
 * shape outline files, the colour swatches, the pen width controls, the mode panel and the
 * function button strip. Most tests build a whole CurvalioWidget inside an AppDirScope, so
 * resource files are found through relative paths. Each test drives the widgets the way a user
 * would, by clicks and value changes. It then checks the state that reaches the FiguresManager and
 * its current figure.
 */
#include "CurveEditorTestSupport.h"

#include "plugins/lathe/curveeditor/CanvasWidget.h"
#include "plugins/lathe/curveeditor/ColorButton.h"
#include "plugins/lathe/curveeditor/ColorWidget.h"
#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/ExternalButtonsWidget.h"
#include "plugins/lathe/curveeditor/FigureToolsWidget.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/ShapeButton.h"
#include "plugins/lathe/curveeditor/ShapeFile.h"
#include "plugins/lathe/curveeditor/ShapesWidget.h"
#include "plugins/lathe/curveeditor/penWidthWidget.h"
#include "plugins/lathe/curveeditor/sideWidget.h"
#include "tests/support/NonRegularFiles.h"
#include "tools/shapegen/ShapeOutlines.h"

#include <QFile>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace CurveEditorTest;
using namespace ZEL::Curvalio;

TEST(EditorPanels, ShapeButtonSelectsExactlyOneKind)
{
    AppDirScope appDir;
    CurvalioWidget editor;
    QSignalSpy selectMode(&editor, &CurvalioWidget::signalSelectMode);
    // Sets edit mode 1 before the click, so the check below can show that choosing a shape puts
    // the manager back in mode 0.
    editor.figuresManager()->setEditMode(1);
    const QList<ShapeButton*> buttons = editor.toolStrip()->shapesPanel()->buttons();
    // The strip is expected to hold one button for each figure kind, 0 to 17, with kind 3 checked
    // at the start.
    ASSERT_EQ(buttons.size(), 18);
    EXPECT_TRUE(buttons[3]->isChecked());
    EXPECT_EQ(buttons[3]->toolTip(), QStringLiteral("Curve"));

    // The click must check only button 5. It must also make kind 5 both the manager's type and the
    // type of a fresh current figure, and emit signalSelectMode exactly once with false.
    QTest::mouseClick(buttons[5], Qt::LeftButton);
    for (ShapeButton* b : buttons)
        EXPECT_EQ(b->isChecked(), b->typeId() == 5) << b->typeId();
    EXPECT_EQ(editor.figuresManager()->figureType(), 5);
    EXPECT_EQ(editor.figuresManager()->currentFigure()->typeId(), 5);
    EXPECT_EQ(editor.figuresManager()->mode(), 0);
    ASSERT_EQ(selectMode.count(), 1);
    EXPECT_EQ(selectMode[0][0].toBool(), false);
    // Clicking the checked one again keeps it checked.
    QTest::mouseClick(buttons[5], Qt::LeftButton);
    EXPECT_TRUE(buttons[5]->isChecked());
}

TEST(EditorPanels, ShapeFilesAreReadLeniently)
{
    QTemporaryDir dir;
    struct Case {
        const char* text;
        QList<QPointF> expected;
    };
    // Each case reads a y value with its sign flipped, so (1, 1) becomes (1, -1). The count line
    // never limits or rejects the pairs that follow it. Reading stops at the first pair that does
    // not parse, and the points read before it are kept. A file with no pairs still counts as read
    // and gives an empty outline.
    const Case cases[] = {
        {"3\n0 0\n1 0\n1 1\n", {{0, 0}, {1, 0}, {1, -1}}},
        {"5\n0 0\n1 0.5\n", {{0, 0}, {1, -0.5}}},        // count larger than the pairs
        {"-4\n0.25 1\n", {{0.25, -1}}},                  // impossible count
        {"2\n0 0\n1 x\n", {{0, 0}}},                     // broken pair
        {"", {}},                                        // no count
        {"abc 1 2\n", {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::number(n++));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        // Starts each outline with a dummy point, so the check proves that readShapeFile replaces
        // the list instead of appending to it.
        QList<QPointF> outline{{9, 9}};
        EXPECT_TRUE(readShapeFile(path, outline));
        EXPECT_EQ(outline, c.expected) << c.text;
    }
    QList<QPointF> outline{{9, 9}};
    // A missing file returns false, clears the outline and prints one line to stdout. The line is
    // captured so its exact text can be compared.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(readShapeFile(dir.filePath("none.txt"), outline));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "Failed to open " + dir.filePath("none.txt").toStdString() + "\n");
    EXPECT_TRUE(outline.isEmpty());
    // Every path that nonRegularFiles yields must also fail and leave the outline empty. The first
    // member of each pair only labels the failure message.
    for (const auto& other : nonRegularFiles(dir.path(), QStringLiteral("txt"))) {
        testing::internal::CaptureStdout();
        outline = {{9, 9}};
        EXPECT_FALSE(readShapeFile(other.second, outline)) << other.first.toStdString();
        EXPECT_TRUE(outline.isEmpty());
        // Ends the capture that was started for this path and throws away whatever was printed.
        testing::internal::GetCapturedStdout();
    }
    EXPECT_TRUE(shapeFilePath(5).endsWith("/plugins/Tarvo/Vase/curvalio_res/5.txt"))
        << shapeFilePath(5).toStdString();
}

TEST(EditorPanels, ShapeButtonDrawsItsOutlineAroundTheCentre)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("plugins/Tarvo/Vase/curvalio_res"));
    QFile f(dir.filePath("plugins/Tarvo/Vase/curvalio_res/5.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("3\n0 0\n1 0\n1 1\n");
    f.close();
    const QString saved = QDir::currentPath();
    // The buttons are built while the temporary folder is the working directory, so kind 5 finds
    // the file written above and kind 6 finds none. The outline checks below run after the
    // directory is restored.
    QDir::setCurrent(dir.path());
    FiguresManager manager;
    ShapeButton button(5, &manager);
    ShapeButton missing(6, &manager);  // no file: still a working button
    QDir::setCurrent(saved);
    button.setOutlineSize(21, 21);
    button.setFixedSize(20, 20);
    EXPECT_EQ(button.outline(), (QList<QPointF>{{0, 0}, {1, 0}, {1, -1}}));
    // The outline point (1, -1) is scaled by 21 * 0.45 and moved to the centre (10, 10) of the 20
    // x 20 button. That gives x = int(9.45 + 10) = 19 and y = int(-9.45 + 10) = 0.
    EXPECT_EQ(button.iconPoint(button.outline()[2]), QPoint(int(21 * 0.45 + 10), int(-21 * 0.45 + 10)));
    EXPECT_TRUE(missing.outline().isEmpty());
    QSignalSpy clicked(&missing, &ShapeButton::signalShapeClicked);
    // A button without an outline still emits its kind, 6, when clicked.
    missing.click();
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 6);
}

TEST(EditorPanels, ShippedShapeFilesMatchTheirGenerator)
{
    // The shipped file for each of the 18 kinds must match the generator's text exactly. Its
    // points must also read back as at least two points, all inside the unit square.
    for (int id = 0; id < 18; ++id) {
        QFile shipped(QStringLiteral(TARVO_SHIPPED_SHAPES "/%1.txt").arg(id));
        ASSERT_TRUE(shipped.open(QIODevice::ReadOnly)) << id;
        EXPECT_EQ(QString::fromUtf8(shipped.readAll()), ZEL::ShapeOutlines::shapeFileText(id)) << id;
        QList<QPointF> outline;
        ASSERT_TRUE(readShapeFile(shipped.fileName(), outline));
        EXPECT_GE(outline.size(), 2);
        for (const QPointF& p : outline)
            EXPECT_TRUE(qAbs(p.x()) <= 1.0 && qAbs(p.y()) <= 1.0) << id;
    }
    // And the build copies them beside the program.
    EXPECT_TRUE(QFile::exists(QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/Vase/curvalio_res/17.txt")));
    EXPECT_TRUE(QFile::exists(
        QStringLiteral(TARVO_APP_DIR "/plugins/Tarvo/Vase/curvalio_res/Images/color_dialog.png")));
}

TEST(EditorPanels, SwatchesColourTheSelectedKindOnly)
{
    AppDirScope appDir;
    CurvalioWidget editor;
    FiguresManager* manager = editor.figuresManager();
    ColorWidget* colors = editor.toolStrip()->colorPanel();
    // Sixteen swatches are expected. State 2 marks the colour button whose colour the swatches
    // change, and at start that is the line colour button.
    ASSERT_EQ(colors->swatches().size(), 16);
    EXPECT_EQ(colors->lineColorButton()->state(), 2);

    const QColor lineBefore = manager->lineColor();
    // Selecting the fill button moves state 2 to it and sets the line button to 0. Swatch 4 then
    // changes only the fill colour, on the manager, on its current figure and on the fill button
    // itself.
    colors->fillColorButton()->click();
    EXPECT_EQ(colors->fillColorButton()->state(), 2);
    EXPECT_EQ(colors->lineColorButton()->state(), 0);
    colors->swatches()[4]->click();  // (237,28,26)
    EXPECT_EQ(manager->fillColor(), QColor(237, 28, 26));
    EXPECT_EQ(manager->currentFigure()->fillColor(), QColor(237, 28, 26));
    EXPECT_EQ(manager->lineColor(), lineBefore);
    EXPECT_EQ(colors->fillColorButton()->color(), QColor(237, 28, 26));

    // A cancelled colour dialog hands on an invalid colour: nothing changes.
    colors->slotColorSelected(QColor());
    EXPECT_EQ(manager->fillColor(), QColor(237, 28, 26));
    EXPECT_TRUE(manager->currentFigure()->fillColor().isValid());

    // Selecting the line button again sends swatch 10 to the line colour and leaves the fill
    // colour as it was.
    colors->lineColorButton()->click();
    colors->swatches()[10]->click();
    EXPECT_EQ(manager->lineColor(), QColor(34, 177, 76));
    EXPECT_EQ(manager->fillColor(), QColor(237, 28, 26));
}

TEST(EditorPanels, PenWidthControlsStayInStep)
{
    AppDirScope appDir;
    CurvalioWidget editor;
    penWidthWidget* bar = editor.penWidthBar();
    FiguresManager* manager = editor.figuresManager();
    EXPECT_EQ(manager->openWidth(), 6);
    EXPECT_EQ(manager->closedWidth(), 2);

    // The slider drives its spin box, the manager and the current figure for the closed width
    // only. The open width stays at its default of 6.
    bar->closedSlider()->setValue(9);
    EXPECT_EQ(bar->closedSpinBox()->value(), 9);
    EXPECT_EQ(manager->closedWidth(), 9);
    EXPECT_EQ(manager->currentFigure()->closedWidth(), 9);
    EXPECT_EQ(bar->openSpinBox()->value(), 6);
    EXPECT_EQ(bar->openSlider()->value(), 6);
    EXPECT_EQ(manager->openWidth(), 6);

    // The link also works the other way: changing the spin box moves its slider.
    bar->openSpinBox()->setValue(12);
    EXPECT_EQ(bar->openSlider()->value(), 12);
    EXPECT_EQ(manager->openWidth(), 12);

    struct Range {
        QSpinBox* box;
        int low, high;
    };
    // QSpinBox clamps values outside its range. For the open box, setValue(2) gives 3 and
    // setValue(25) gives 20. The closed box has a minimum of 1.
    for (const Range& r : {Range{bar->openSpinBox(), 3, 20}, Range{bar->closedSpinBox(), 1, 20}}) {
        r.box->setValue(r.low - 1);
        EXPECT_EQ(r.box->value(), r.low);
        r.box->setValue(r.high + 5);
        EXPECT_EQ(r.box->value(), r.high);
    }
}

TEST(EditorPanels, SidePanelSwitchesModes)
{
    sideWidget side;
    QSignalSpy modes(&side, &sideWidget::setRSmode);
    QSignalSpy ok(&side, &sideWidget::signalOk);
    // Mode 2 goes with the solid button and the label "modeS". The rotate button gives mode 1 and
    // "modeR" and emits setRSmode once with 1.
    EXPECT_EQ(side.mode(), 2);
    EXPECT_TRUE(side.solidButton()->isChecked());
    EXPECT_FALSE(side.rotateButton()->isChecked());
    EXPECT_EQ(side.indicatorButton()->text(), QStringLiteral("modeS"));
    side.rotateButton()->click();
    EXPECT_EQ(side.mode(), 1);
    EXPECT_TRUE(side.rotateButton()->isChecked());
    EXPECT_FALSE(side.solidButton()->isChecked());
    EXPECT_EQ(side.indicatorButton()->text(), QStringLiteral("modeR"));
    ASSERT_EQ(modes.count(), 1);
    EXPECT_EQ(modes[0][0].toInt(), 1);
    side.solidButton()->click();
    EXPECT_EQ(side.mode(), 2);
    side.okButton()->click();
    EXPECT_EQ(ok.count(), 1);
    EXPECT_FALSE(side.okButton()->icon().isNull());
}

TEST(EditorPanels, ToolButtonsMoveIntoTheFunctionPanel)
{
    AppDirScope appDir;
    CurvalioWidget editor;
    auto* button = new QToolButton(&editor);
    // addToolButton moves the button into the function panel and gives it a fixed 54 x 74 size
    // with 46 x 46 icons.
    editor.addToolButton(button);
    ExternalButtonsWidget* panel = editor.toolStrip()->functionPanel();
    EXPECT_EQ(button->parentWidget(), panel);
    EXPECT_EQ(panel->buttons(), QList<QToolButton*>{button});
    EXPECT_EQ(button->iconSize(), QSize(46, 46));
    EXPECT_EQ(button->size(), QSize(54, 74));

    // getRSmode sets the editor's own mode. slotChangeMode maps true and false to manager modes 1
    // and 0.
    editor.getRSmode(1);
    EXPECT_EQ(editor.mode(), 1);
    editor.slotChangeMode(true);
    EXPECT_EQ(editor.figuresManager()->mode(), 1);
    editor.slotChangeMode(false);
    EXPECT_EQ(editor.figuresManager()->mode(), 0);
}

// The function buttons keep their fixed 54-pixel width, so a label longer than
// that (a four-character Chinese label, or an English one) must be set in a
// smaller font rather than shown cut off in the middle.
TEST(EditorPanels, ToolButtonLabelsFitTheirButtons)
{
    AppDirScope appDir;
    CurvalioWidget editor;
    const QStringList labels = {
        QStringLiteral("free draw"), QStringLiteral("fill draw"), QStringLiteral("select"),
        QString::fromUtf8("自由绘制"), QString::fromUtf8("填充绘制"), QString::fromUtf8("画线")};
    for (const QString& label : labels) {
        auto* button = new QToolButton(&editor);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setText(label);
        const QFont before = button->font();
        editor.addToolButton(button);
        // The room for a label is the fixed button width less a margin of labelMargin on each
        // side.
        const int room = button->width() - 2 * ExternalButtonsWidget::labelMargin;
        EXPECT_EQ(button->size(), QSize(54, 74)) << label.toStdString();
        // A label that already fits in the font it had before must keep that font unchanged.
        if (QFontMetrics(before).horizontalAdvance(label) <= room)
            EXPECT_EQ(button->font(), before) << label.toStdString();
        // The dialog styles the buttons afterwards; the smaller font must survive it.
        editor.setStyleSheet(QStringLiteral("QToolButton{border:none;}"));
        EXPECT_LE(button->fontMetrics().horizontalAdvance(label), room) << label.toStdString();
    }
}
