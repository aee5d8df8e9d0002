#pragma once

#include "plugins/lathe/curveeditor/Figure.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QStringList>

#include <memory>

class QPainter;

namespace ZEL {
namespace Curvalio {

// The curve editor's model: the finished figures with the closed flag and the
// two pen widths each was created with, the figure being created (current),
// the settings for new figures, the menu of figure kinds and the mode.
//
// Modes: 0 creating (mouse gestures build current; a completed figure moves
// into the list and a fresh one of the same kind takes its place); 1 editing
// or moving the picked figure; 3 dragging one of its control points.
//
// Invariant: closedFlags() has one entry and penWidthList() two (open, then
// closed) for each figure, in the same order.
class FiguresManager : public QObject {
    Q_OBJECT

public:
    using FigurePtr = std::shared_ptr<Figure>;

    explicit FiguresManager(QObject* parent = nullptr);

    // Replaces current by a new figure of figureType() with the manager's
    // closed mode, colours and pen widths. An unknown type keeps current (a
    // BSplineCurve is made when there is none yet).
    void createFigure();
    void setFigureType(int type);
    // Back to creating; closed = 1 makes new figures closed and filled.
    void setClosedMode(int closed);
    // 0 creating (clears the highlight), 1 editing.
    void setEditMode(int mode);
    void setPenWidths(int open, int closed);
    void setLineColor(const QColor& c);
    void setFillColor(const QColor& c);
    // Copies both colours into current.
    void applyColors();

    QColor lineColor() const { return lineColorValue; }
    QColor fillColor() const { return fillColorValue; }
    int figureType() const { return figureTypeValue; }
    int mode() const { return modeValue; }
    int closedMode() const { return closedModeValue; }
    int openWidth() const { return openPenWidth; }
    int closedWidth() const { return closedPenWidth; }
    int highlighted() const { return highlightedIndex; }
    void setHighlighted(int index) { highlightedIndex = index; }
    FigurePtr currentFigure() const { return current; }

    QList<FigurePtr> figures() const { return figureList; }
    QList<int> closedFlags() const { return closedFlagList; }
    QList<int> penWidthList() const { return penWidths; }
    // A stored design: puts the manager into mode 1 and replaces the figures
    // and their flags and widths (which must follow the invariant above).
    void setDesign(const QList<FigurePtr>& figures, const QList<int>& closedFlags,
                   const QList<int>& widths);

    int menuCount() const { return menuNames.size(); }
    QString menuName(int i) const { return menuNames.value(i); }
    int menuTypeId(int i) const { return menuTypeIds.value(i, -1); }

    // Canvas pixels; button and modifiers as the Qt mouse event gives them.
    void mousePress(int x, int y, int button, int modifiers);
    void mouseMove(int x, int y);
    void mouseRelease(int x, int y, int button, int modifiers);
    // Of the figures whose drag box holds (x, y), the one with a control point
    // nearest to it (the first on ties); -1 when none.
    int pick(int x, int y) const;

    // Draws every figure, then current. coloured false draws all in black for
    // the tracing image.
    void drawAll(QPainter* painter, bool coloured);

    // Completes the figure being created, when it has points, as the end of
    // its gesture would, and keeps it like any completed figure: what is
    // drawn is then all in the figure list. Called before the drawing is
    // used, so a curve whose last click was not followed by the right button
    // is kept too.
    void finishCurrent();

    // Removes the last figure with its flag and widths; clears the highlight.
    void removeLast();
    // Removes the highlighted figure with its flag and widths; clears the
    // highlight. Nothing happens without a highlight.
    void removeSelected();

private:
    // Moves the completed current figure into the list with its flag and
    // widths and starts a fresh one of the same kind.
    void keepCurrent();

    QList<int> closedFlagList;
    QList<int> penWidths;
    QList<FigurePtr> figureList;
    FigurePtr current;
    QStringList menuNames;
    QList<int> menuTypeIds;
    int figureTypeValue = 3;
    bool selectionMade = false;
    int highlightedIndex = -1;
    int modeValue = 0;
    int openPenWidth = 6;
    int closedPenWidth = 2;
    int closedModeValue = 0;
    QColor lineColorValue;
    QColor fillColorValue;
};

}  // namespace Curvalio
}  // namespace ZEL
