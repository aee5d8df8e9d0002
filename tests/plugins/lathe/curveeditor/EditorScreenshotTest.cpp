/*
 * Builds the full editor window, made of a CurvalioWidget with a 65-pixel side panel to its right
 * and six function buttons, and loads four finished, filled figures into it. It then grabs the
 * shown window as an image. The test checks that the image has the expected size and that fill
 * colour appears where the heart figure was placed. Finally it saves the image to the screenshot
 * folder.
 */
#include "CurveEditorTestSupport.h"

#include "plugins/lathe/curveeditor/CurvalioWidget.h"
#include "plugins/lathe/curveeditor/FigureFactory.h"
#include "plugins/lathe/curveeditor/FiguresManager.h"
#include "plugins/lathe/curveeditor/sideWidget.h"

#include <QDir>
#include <QHBoxLayout>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace CurveEditorTest;
using namespace ZEL::Curvalio;

// Shows the whole editor with a few figures and saves a picture of it for
// review (build/tests/screenshots/curve_editor.png).
TEST(EditorScreenshot, WholeEditorRenders)
{
    AppDirScope appDir;
    QWidget window;
    auto* editor = new CurvalioWidget(&window);
    auto* side = new sideWidget(&window);
    side->setFixedWidth(65);
    auto* layout = new QHBoxLayout(&window);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(editor);
    layout->addWidget(side);
    const char* icons[] = {"select.png", "open.png", "undo1", "delete1", "openline", "closeline"};
    const char* texts[] = {"select", "open", "undo", "delete", "free draw", "fill draw"};
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton(editor);
        b->setIcon(QIcon(QStringLiteral(":/resource/resources/") + icons[i]));
        b->setText(texts[i]);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        editor->addToolButton(b);
    }
    editor->setMode(1);
    side->slotSetrotate();

    FiguresManager* manager = editor->figuresManager();
    QList<FiguresManager::FigurePtr> figures;
    // Each figure is built already finished and filled, with its handles hidden, so the picture
    // shows the final look and not the editing state.
    auto add = [&](int type, CurvePoints points, bool closed) {
        auto f = makeFigure(type);
        f->setControlPoints(points);
        f->setClosed(closed);
        f->setFinished(true);
        f->setFilled(true);
        f->setShowControlPoints(false);
        figures << f;
    };
    add(3, {pt(430, 60), pt(330, 200), pt(390, 420), pt(360, 560)}, false);
    add(10, {pt(60, 80), pt(220, 240)}, true);
    add(15, {pt(640, 300), pt(840, 500)}, true);
    add(4, {pt(700, 60), pt(860, 220)}, true);
    // The last list holds two values per figure, 6 and 2, which are the default open and closed
    // widths.
    manager->setDesign(figures, {0, 1, 1, 1}, {6, 2, 6, 2, 6, 2, 6, 2});
    manager->setHighlighted(3);

    window.resize(1100, 760);
    window.show();
    const QImage shot = window.grab().toImage();
    EXPECT_GE(shot.width(), 1100);
    EXPECT_EQ(shot.height(), 760);
    // The canvas is mostly white; the figures put colour on it.
    bool sawFill = false;
    // Scans the columns the heart spans for a pixel with strong red and weak blue. White canvas
    // and blue outlines both have blue at 255, so neither of them counts.
    for (int x = 60; x < 220 && !sawFill; ++x)
        sawFill = shot.pixelColor(x, 102 + 150).red() > 200 && shot.pixelColor(x, 252).blue() < 200;
    EXPECT_TRUE(sawFill);
    QDir().mkpath(QStringLiteral(TARVO_SCREENSHOT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(TARVO_SCREENSHOT_DIR "/curve_editor.png")));
}
