/*
 * Tests the cage ruler window: picks reach it through the manager's ruler signal and are listed
 * newest first, with the two newest in red and older ones in black. It also checks the distance
 * and per-plane fields for the last two picks, and that the clear button empties both the list and
 * the manager's picks. Through the tool bar's last operation button, it checks that the window
 * opens, that closing it unchecks the tool, and that switching tools hides it. The helpers read
 * back what the dialog shows, so every assertion compares displayed strings and colours.
 */
#include "plugins/cagebox/dialog/RulerDialog.h"

#include "plugins/cagebox/ManagerTestSupport.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/dialog/ToolBarWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <cmath>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// One listed entry as the user sees it: its text and the foreground colour it was drawn in.
struct ListedPoint {
    QString text;
    QColor color;
};

// The list's entries as shown: text and colour of each run of text.
QList<ListedPoint> listed(const RulerDialog& dialog)
{
    QList<ListedPoint> out;
    // Walks every block and every formatted fragment of the points view. One fragment can hold
    // several entries joined by line separators, so each non-empty piece becomes its own entry and
    // takes the fragment's colour.
    for (QTextBlock b = dialog.pointsView->document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            for (const QString& part : f.text().split(QChar::LineSeparator))
                if (!part.isEmpty())
                    out << ListedPoint {part, f.charFormat().foreground().color()};
        }
    return out;
}

// Order of the result: straight distance, then the XY, YZ and XZ fields.
QStringList fields(const RulerDialog& dialog)
{
    return {dialog.distanceEdit->text(), dialog.xyEdit->text(), dialog.yzEdit->text(),
            dialog.xzEdit->text()};
}

// Each coordinate is multiplied by 20 and printed with two decimals, matching the list. For
// example, a vertex at (0.5,-0.5,0.5) reads "(10.00,-10.00,10.00)".
QString shown(const Vec3& p)
{
    return QStringLiteral("(%1,%2,%3)")
        .arg(p[0] * 20, 0, 'f', 2)
        .arg(p[1] * 20, 0, 'f', 2)
        .arg(p[2] * 20, 0, 'f', 2);
}

// Position of cage vertex i, used to predict the listed text.
Vec3 vertex(const CageDesign& d, int i)
{
    return d.node->cage->point(QMesh::VertexHandle(i));
}

}  // namespace

TEST(CageRulerDialog, ListsPicksNewestFirstAndMeasuresTheLastTwo)
{
    CageDesign d;  // the sphere cage: vertices at (+-0.5, +-0.5, +-0.5)
    RulerDialog dialog(&d.manager);
    // Each pick emits the manager's ruler signal, which is wired to updateInfo here so the list
    // and fields refresh.
    QObject::connect(&d.manager, &OperationManager::signalUpdaterulerinfo, &dialog,
                     &RulerDialog::updateInfo);
    EXPECT_TRUE(listed(dialog).isEmpty());
    EXPECT_EQ(fields(dialog), QStringList({"0.0000", "0.0000", "0.0000", "0.0000"}));

    // One pick gives one red entry, but the fields stay at zero because a distance needs two
    // picks.
    d.manager.addRulerPick(4, 0);
    QList<ListedPoint> points = listed(dialog);
    ASSERT_EQ(points.size(), 1);
    EXPECT_EQ(points[0].text, "1 :" + shown(vertex(d, 0)));
    EXPECT_EQ(points[0].color, QColor(Qt::red));
    EXPECT_EQ(fields(dialog), QStringList({"0.0000", "0.0000", "0.0000", "0.0000"}));

    // After three picks the numbering restarts from the newest. Only the oldest, vertex 0, turns
    // black.
    d.manager.addRulerPick(4, 1);
    d.manager.addRulerPick(4, 6);
    points = listed(dialog);
    ASSERT_EQ(points.size(), 3);
    EXPECT_EQ(points[0].text, "1 :" + shown(vertex(d, 6)));
    EXPECT_EQ(points[1].text, "2 :" + shown(vertex(d, 1)));
    EXPECT_EQ(points[2].text, "3 :" + shown(vertex(d, 0)));
    EXPECT_EQ(points[0].color, QColor(Qt::red));
    EXPECT_EQ(points[1].color, QColor(Qt::red));
    EXPECT_EQ(points[2].color, QColor(Qt::black));

    // Between the second and third picks, in millimetres.
    const Vec3 m = (vertex(d, 6) - vertex(d, 1)) * 20.0;
    // Fields hold four decimals, so the expected values are formatted the same way.
    const auto f4 = [](double v) { return QString::number(v, 'f', 4); };
    // The distance is the length of the scaled difference; each plane field drops one axis. For a
    // scaled difference of (20,0,-20): distance 28.2843, XY 20.0000, YZ 20.0000, XZ 28.2843.
    EXPECT_EQ(fields(dialog), QStringList({f4(std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2])),
                                           f4(std::hypot(m[0], m[1])), f4(std::hypot(m[1], m[2])),
                                           f4(std::hypot(m[0], m[2]))}));
    // Makes sure the two vertices differ, so the field comparison above cannot pass on zeros
    // alone.
    EXPECT_NE(fields(dialog)[0], "0.0000");

    // Clearing must empty the shown list and the manager's pickCentres, and reset all four fields.
    dialog.clearButton->click();
    EXPECT_TRUE(listed(dialog).isEmpty());
    EXPECT_TRUE(d.manager.pickCentres.isEmpty());
    EXPECT_EQ(fields(dialog), QStringList({"0.0000", "0.0000", "0.0000", "0.0000"}));
}

TEST(CageRulerDialog, TheRulerButtonShowsItAndClosingItEndsTheTool)
{
    CageDesign d;
    ToolBarWidget bar(&d.manager);
    // Answers the tool bar's signal with first arguments 1 and 0 by resetting the operation tools;
    // the unchecked button checked after the close depends on this reaction.
    QObject::connect(&bar, &ToolBarWidget::signalToolbar, &bar,
                     [&bar](int a, int b, int, const QString&) {
                         if (a == 1 && b == 0)
                             bar.resetOperationTools();
                     });
    // The ruler tool is the last operation button.
    QToolButton* ruler = bar.operationButtons.last();
    ruler->click();
    EXPECT_TRUE(ruler->isChecked());
    EXPECT_TRUE(bar.rulerDialog->isVisible());
    // It opens over the view's top-left corner, under the panel.
    EXPECT_EQ(bar.rulerDialog->pos(), bar.mapToGlobal(QPoint(8, bar.height() + 8)));

    d.manager.addRulerPick(1, 2);
    EXPECT_EQ(d.manager.pickCentres.size(), 1);
    bar.rulerDialog->close();  // the window's close box
    // Lets any queued reaction to the close run before the checks.
    QApplication::processEvents();
    EXPECT_FALSE(ruler->isChecked());
    // Closing leaves no operation handler attached to the node.
    EXPECT_FALSE(d.node->findEventHandler("CageModelingOperationBase"));

    // Another tool hides the window and forgets the picks.
    ruler->click();
    d.manager.addRulerPick(1, 2);
    // Clicking another operation button (index 1) must hide the window and drop the pick made just
    // before.
    bar.operationButtons[1]->click();
    EXPECT_FALSE(bar.rulerDialog->isVisible());
    EXPECT_TRUE(d.manager.pickCentres.isEmpty());
}
