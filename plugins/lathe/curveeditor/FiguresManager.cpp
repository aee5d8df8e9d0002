/*
 * Holds the editor's figures and routes canvas mouse events by mode. In mode 0 the events build
 * current. createRelease or finishCreating returning nonzero moves current into the list through
 * keepCurrent, which also appends its closed flag and two widths and makes a fresh figure. In
 * modes 1 and 3 a press picks a figure and chooses between moving it whole and dragging one
 * control point. The following moves and the release go to that same figure.
 */
#include "plugins/lathe/curveeditor/FiguresManager.h"

#include "plugins/lathe/curveeditor/BSplineCurve.h"
#include "plugins/lathe/curveeditor/FigureFactory.h"

#include <QPainter>

namespace ZEL {
namespace Curvalio {

FiguresManager::FiguresManager(QObject* parent)
    : QObject(parent), lineColorValue(Qt::blue), fillColorValue(255, 236, 126, 200)
{
    // Listed in type-id order, so the loop below maps entry i to type id i, the same id makeFigure
    // takes.
    menuNames << tr("Line") << tr("Rectangle") << tr("Polylines") << tr("Curve") << tr("Astroid")
              << tr("ArchimedesSpin") << tr("ButterFly") << tr("Epicycloid") << tr("Hypocycloid")
              << tr("FermatSpin") << tr("Heart") << tr("Lemniscate") << tr("Lissajous")
              << tr("Nephroid") << tr("Pear") << tr("Rhodonea") << tr("Strophoid") << tr("Ring");
    for (int i = 0; i < menuNames.size(); ++i)
        menuTypeIds << i;
    // figureTypeValue starts at 3, so a BSplineCurve is current from the start.
    createFigure();
    modeValue = 0;
    highlightedIndex = -1;
}

void FiguresManager::createFigure()
{
    FigurePtr made = makeFigure(figureTypeValue);
    if (made)
        current = made;
    else if (!current)
        current = std::make_shared<BSplineCurve>();
    // Every new figure is marked filled. Only closed mode 1 makes it closed, so open figures are
    // drawn as a stroke.
    current->setClosed(closedModeValue == 1);
    current->setFilled(true);
    current->setLineColor(lineColorValue);
    current->setFillColor(fillColorValue);
    current->setPenWidths(openPenWidth, closedPenWidth);
}

void FiguresManager::setFigureType(int type)
{
    figureTypeValue = type;
    createFigure();
}

void FiguresManager::setClosedMode(int closed)
{
    // Switching closed mode drops any half-built current and returns to creating.
    modeValue = 0;
    closedModeValue = closed;
    createFigure();
}

void FiguresManager::setEditMode(int mode)
{
    modeValue = mode;
    if (mode == 0)
        highlightedIndex = -1;
}

void FiguresManager::setPenWidths(int open, int closed)
{
    openPenWidth = open;
    closedPenWidth = closed;
    if (current)
        current->setPenWidths(open, closed);
}

void FiguresManager::setLineColor(const QColor& c)
{
    lineColorValue = c;
    applyColors();
}

void FiguresManager::setFillColor(const QColor& c)
{
    fillColorValue = c;
    applyColors();
}

void FiguresManager::applyColors()
{
    if (!current)
        return;
    current->setLineColor(lineColorValue);
    current->setFillColor(fillColorValue);
}

void FiguresManager::setDesign(const QList<FigurePtr>& figures, const QList<int>& closedFlags,
                               const QList<int>& widths)
{
    closedFlagList = closedFlags;
    penWidths = widths;
    setEditMode(1);
    figureList = figures;
}

// A control point decides between overlapping figures. If figures 0 and 1 both hold (x, y) with
// nearest points 12 and 7 px away, 1 wins; the strict < keeps the first on a tie.
int FiguresManager::pick(int x, int y) const
{
    const CurvePoint p(double(x), double(y), 0.0);
    int best = -1;
    double bestDistance = 0.0;
    for (int i = 0; i < figureList.size(); ++i) {
        if (!figureList[i]->dragBoxContains(x, y))
            continue;
        const double d = figureList[i]->distanceToControlPoints(p);
        if (best == -1 || d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void FiguresManager::mousePress(int x, int y, int button, int modifiers)
{
    if (modeValue == 0) {
        if (current)
            current->createPress(x, y, button, modifiers);
        return;
    }
    const int i = pick(x, y);
    if (i == -1)
        return;
    highlightedIndex = i;
    selectionMade = true;
    const FigurePtr& figure = figureList[i];
    // The 5 px test here, not the figure's own 20 px grab, decides between mode 3 (point drag) and
    // mode 1 (whole move).
    if (figure->nearestControlPoint(CurvePoint(double(x), double(y), 0.0), 5.0) == -1) {
        modeValue = 1;
        figure->dragPress(x, y, button, modifiers);
    } else {
        modeValue = 3;
        figure->pointPress(x, y, button, modifiers);
    }
}

void FiguresManager::mouseMove(int x, int y)
{
    if (modeValue == 0) {
        if (current)
            current->createMove(x, y);
        return;
    }
    // Until something is selected, moves only update the hover highlight.
    if (!selectionMade) {
        highlightedIndex = pick(x, y);
        return;
    }
    // setHighlighted accepts any index, so the index is checked before it is used.
    if (highlightedIndex < 0 || highlightedIndex >= figureList.size())
        return;
    if (modeValue == 1)
        figureList[highlightedIndex]->dragMove(x, y);
    else if (modeValue == 3)
        figureList[highlightedIndex]->pointMove(x, y);
}

void FiguresManager::mouseRelease(int x, int y, int button, int modifiers)
{
    if (modeValue == 0) {
        if (!current)
            return;
        if (current->createRelease(x, y, button, modifiers) != 0)
            keepCurrent();
        return;
    }
    // A release with nothing selected picks under the cursor and selects only on a hit.
    if (!selectionMade) {
        highlightedIndex = pick(x, y);
        selectionMade = highlightedIndex != -1;
        return;
    }
    if (highlightedIndex < 0 || highlightedIndex >= figureList.size())
        return;
    if (modeValue == 1)
        figureList[highlightedIndex]->dragRelease(x, y, button, modifiers);
    else if (modeValue == 3)
        figureList[highlightedIndex]->pointRelease(x, y, button, modifiers);
}

void FiguresManager::keepCurrent()
{
    // The manager's current widths are stored, which createFigure also gave the figure. This keeps
    // one flag and two widths per figure.
    current->setShowControlPoints(false);
    figureList.append(current);
    closedFlagList.append(current->isClosed() ? 1 : 0);
    penWidths << openPenWidth << closedPenWidth;
    createFigure();
}

void FiguresManager::finishCurrent()
{
    // A figure with no control points is left as it is rather than kept empty.
    if (!current || current->controlPoints().isEmpty())
        return;
    if (current->finishCreating() != 0)
        keepCurrent();
}

void FiguresManager::drawAll(QPainter* painter, bool coloured)
{
    painter->setRenderHint(QPainter::Antialiasing);
    const QColor red(255, 0, 0);
    for (int i = 0; i < figureList.size(); ++i) {
        Figure& f = *figureList[i];
        if (coloured)
            f.draw(painter, i == highlightedIndex, f.lineColor(), f.fillColor(), red);
        else
            f.draw(painter, i == highlightedIndex, Qt::black, Qt::black, Qt::black);
    }
    if (!current)
        return;
    // Current is drawn with the manager's colours, not its own, and never as selected.
    if (coloured)
        current->draw(painter, false, lineColorValue, fillColorValue, red);
    else
        current->draw(painter, false, Qt::black, Qt::black, Qt::black);
}

void FiguresManager::removeLast()
{
    if (figureList.isEmpty())
        return;
    figureList.removeLast();
    if (!closedFlagList.isEmpty())
        closedFlagList.removeLast();
    // At most two widths are removed, so an already short list does not underflow.
    for (int k = 0; k < 2 && !penWidths.isEmpty(); ++k)
        penWidths.removeLast();
    highlightedIndex = -1;
}

void FiguresManager::removeSelected()
{
    if (highlightedIndex == -1)
        return;
    const int i = highlightedIndex;
    if (i >= 0 && i < figureList.size())
        figureList.removeAt(i);
    if (i >= 0 && i < closedFlagList.size())
        closedFlagList.removeAt(i);
    // Removing at 2*i twice removes the pair, because the closed width shifts into 2*i; for
    // example, i = 1 turns [6,2,8,3] into [6,2].
    for (int k = 0; k < 2; ++k)
        if (2 * i >= 0 && 2 * i < penWidths.size())
            penWidths.removeAt(2 * i);
    highlightedIndex = -1;
}

}  // namespace Curvalio
}  // namespace ZEL
