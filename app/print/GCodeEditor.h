#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QAction;
class QMenu;
class QScrollBar;

// The read-only, line-numbered text view of a G-code file. It paints only
// the rows on screen from the file's bytes and an index of line starts, so
// a file of millions of lines opens at once and scrolls without widgets
// per line. G-code words are coloured by kind; the mouse selects text,
// which the context menu copies.
class GCodeEditor : public QWidget {
    Q_OBJECT

public:
    GCodeEditor(QWidget* parent, QScrollBar* vertical, QScrollBar* horizontal);

    // Shows the file up to and including a line starting with ";End GCode"
    // (or to its end). The file is never written. prefix, when not empty,
    // is shown in front of the file's lines (the start code the file is
    // saved with). A banner line of the slicer engine in the file's first
    // lines is shown as the program's own. Returns false, with the view
    // unchanged, when the file cannot be read; only regular files are read
    // (a pipe or a device is refused), and problem then says why.
    bool loadFile(const QString& fileName, const QStringList& prefix = QStringList(),
                  ZEL::ReadProblem::Kind* problem = nullptr);
    // Empties the text; the caret, the anchor, the highlighted row and the
    // scroll positions stay for the next text.
    void clear();

    int lineCount() const;
    QString lineAt(int row) const;
    // The whole file as read (also what follows ";End GCode"), without the
    // prefix, its engine banner replaced by the program's padded with
    // blanks to the banner's length.
    QByteArray fileText() const;

    QString selectedText() const;
    // Row and column under a point of the widget.
    void positionAt(const QPoint& point, int& row, int& column) const;
    void setSelection(int anchorRow, int anchorColumn, int caretRow, int caretColumn);
    // The first row of a layer (its ";LAYER:<layer>" line) or, with last,
    // the row before the next layer's line (the end of the text after the
    // last layer); -1 when the text has no such layer.
    int layerRow(int layer, bool last) const;
    // Scrolls row to the top of the view, highlights it and puts the caret
    // at its start. A row outside the text changes nothing.
    void showRow(int row);

    int lineHeight = 1;
    int charWidth = 1;
    int topRow = 0;
    int leftColumn = 0;
    int visibleRows = 0;
    int visibleColumns = 0;
    int gutterWidth = 0;
    int caretRow = 0, caretColumn = 0;
    int anchorRow = 0, anchorColumn = 0;
    int currentRow = -1;
    bool caretVisible = false;

public slots:
    void updateVisibleRow(int row);
    void updateVisibleCol(int col);
    void copy();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    // Only repaints: a double click neither moves the caret nor selects.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // The whole of a regular file, or nothing with problem set.
    static QByteArray readText(const QString& fileName, ZEL::ReadProblem::Kind& problem);
    void updateMetrics();
    void updateRanges();
    int columnX(const QString& line, int column) const;
    // The cell of a character: charWidth, twice that for a glyph wider
    // than charWidth.
    int cellWidth(QChar c) const;

    QStringList prefix;
    QByteArray data;
    std::vector<qint64> starts;   // start of each shown file line in data
    qint64 shownEnd = 0;          // end of the shown part of data
    int bannerLine = -1;          // file line shown as the program's banner
    QScrollBar* verticalBar;
    QScrollBar* horizontalBar;
    QMenu* contextMenu = nullptr;
    QAction* copyAction = nullptr;
    Qt::MouseButton pressedButton = Qt::NoButton;
};
