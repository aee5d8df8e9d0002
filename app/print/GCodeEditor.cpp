/*
 * Shows a G-code file read-only as a grid of lines with a line-number gutter, syntax colouring, a
 * mouse selection and a blinking caret. loadFile reads the bytes once and records where each line
 * starts, up to and including an ";End GCode" line. lineAt, layerRow and paintEvent all work from
 * that index, with a list of prefix lines shown ahead of the file. An engine banner comment near
 * the top is shown as the program's own banner, and fileText writes that banner back in its place.
 * The two outside scroll bars drive topRow and leftColumn, and updateRanges must run after loading
 * or resizing so that the row counts and the bar range match the widget.
 */
#include "app/print/GCodeEditor.h"

#include "common/UiGlobals.h"
#include "common/meshfile/RegularFile.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Matched as the start of a comment line within the first 64 lines; sizeof counts the terminating
// zero, hence the "- 1" wherever it is compared.
const char engineBanner[] = ";Generated with Cura_SteamEngine";
const QString ownBanner = QStringLiteral(";Generated with TARVO");

}  // namespace

// Both scroll bars are dereferenced here and in most handlers, so they must be non-null for the
// widget's whole life.
GCodeEditor::GCodeEditor(QWidget* parent, QScrollBar* vertical, QScrollBar* horizontal)
    : QWidget(parent), verticalBar(vertical), horizontalBar(horizontal)
{
    QFont f;
    // The pixel size scales with the UI factor and is truncated, so a factor of 1.5 gives 19 px.
    f.setPixelSize(int(13 * uiScaleFactor()));
    setFont(f);
    connect(verticalBar, &QScrollBar::valueChanged, this, &GCodeEditor::updateVisibleRow);
    connect(horizontalBar, &QScrollBar::valueChanged, this, &GCodeEditor::updateVisibleCol);
    // Each 500 ms tick reaches timerEvent, which makes the caret blink.
    startTimer(500, Qt::CoarseTimer);
    // The metrics must be set before any paint divides by lineHeight or charWidth.
    updateMetrics();
}

bool GCodeEditor::loadFile(const QString& fileName, const QStringList& shownPrefix,
                           ZEL::ReadProblem::Kind* problem)
{
    ZEL::ReadProblem::Kind why = ZEL::ReadProblem::None;
    QByteArray bytes = readText(fileName, why);
    if (problem)
        *problem = why;
    // On a failed read the problem is reported, and the text, prefix and index from the last load
    // stay as they were.
    if (why != ZEL::ReadProblem::None)
        return false;
    data = std::move(bytes);
    prefix = shownPrefix;
    starts.clear();
    bannerLine = -1;
    const char* begin = data.constData();
    const qint64 size = data.size();
    qint64 at = 0;
    // If there is no end marker, the whole file is shown.
    shownEnd = size;
    while (at < size) {
        starts.push_back(at);
        const char* line = begin + at;
        const void* nl = std::memchr(line, '\n', size_t(size - at));
        // next is the offset just past the '\n', or the size for a last line without one; e.g.
        // "G1\n;End GCode\nM84" gives starts 0 and 3, shownEnd 14, and M84 is never indexed.
        const qint64 next = nl ? static_cast<const char*>(nl) - begin + 1 : size;
        if (*line == ';') {
            // Only the first banner within the first 64 file lines is kept; its index counts file
            // lines, not prefix lines.
            if (bannerLine < 0 && starts.size() <= 64 && next - at >= qint64(sizeof engineBanner) - 1
                && std::memcmp(line, engineBanner, sizeof engineBanner - 1) == 0)
                bannerLine = int(starts.size()) - 1;
            // The marker line itself stays indexed; nothing after it is indexed or shown.
            if (next - at >= 10 && std::memcmp(line, ";End GCode", 10) == 0) {
                shownEnd = next;
                break;
            }
        }
        at = next;
    }
    updateRanges();
    update();
    return true;
}

QByteArray GCodeEditor::readText(const QString& fileName, ZEL::ReadProblem::Kind& problem)
{
    ZEL::RegularFile file(fileName);
    problem = file.problem();
    if (!file.isOpen())
        return QByteArray();
    // QByteArray sizes are int, so files of more than INT_MAX - 1 bytes are refused before any
    // buffer is allocated.
    if (file.size() > size_t(std::numeric_limits<int>::max() - 1)) {
        problem = ZEL::ReadProblem::TooLarge;
        return QByteArray();
    }
    QByteArray bytes(int(file.size()), Qt::Uninitialized);
    int size = 0;
    // Reads loop because one read may return fewer bytes than were asked for.
    while (size < bytes.size()) {
        const long long n = file.read(bytes.data() + size, size_t(bytes.size() - size));
        if (n < 0) {
            problem = ZEL::ReadProblem::Unreadable;
            return QByteArray();
        }
        if (n == 0)
            break;  // shortened meanwhile
        size += int(n);
    }
    // Keeps only the bytes actually read if the file shrank while it was being read.
    bytes.truncate(size);
    return bytes;
}

// Drops the text, index and prefix; the selection, caret and scroll position are left as they
// were.
void GCodeEditor::clear()
{
    data.clear();
    starts.clear();
    prefix.clear();
    shownEnd = 0;
    bannerLine = -1;
    update();
}

int GCodeEditor::lineCount() const
{
    return prefix.size() + int(starts.size());
}

QString GCodeEditor::lineAt(int row) const
{
    if (row < 0 || row >= lineCount())
        return QString();
    if (row < prefix.size())
        return prefix.at(row);
    const size_t i = size_t(row - prefix.size());
    // The banner row always reads as ownBanner, whatever its bytes hold.
    if (int(i) == bannerLine)
        return ownBanner;
    const qint64 start = starts[i];
    qint64 end = i + 1 < starts.size() ? starts[i + 1] : shownEnd;
    while (end > start && (data[int(end - 1)] == '\n' || data[int(end - 1)] == '\r'))
        --end;
    return QString::fromUtf8(data.constData() + start, int(end - start));
}

QByteArray GCodeEditor::fileText() const
{
    QByteArray text = data;
    if (bannerLine >= 0) {
        const qint64 start = starts[size_t(bannerLine)];
        qint64 end = size_t(bannerLine) + 1 < starts.size() ? starts[size_t(bannerLine) + 1] : shownEnd;
        while (end > start && (text[int(end - 1)] == '\n' || text[int(end - 1)] == '\r'))
            --end;
        // The program's banner, padded with blanks to the engine's length,
        // so that every other byte keeps its place.
        QByteArray own = ownBanner.toUtf8();
        // Banner lines are at least the engine banner's 32 bytes, so a line of exactly that length
        // gets 11 blanks after the 21-byte own banner.
        if (own.size() < end - start)
            own += QByteArray(int(end - start) - own.size(), ' ');
        text.replace(int(start), int(end - start), own);
    }
    return text;
}

// Anchor is the fixed end and caret the moving end; nothing is clamped or ordered here, because
// selectedText and paintEvent sort the two ends themselves.
void GCodeEditor::setSelection(int aRow, int aColumn, int cRow, int cColumn)
{
    anchorRow = aRow;
    anchorColumn = aColumn;
    caretRow = cRow;
    caretColumn = cColumn;
    update();
}

// With last false, returns the display row of the first ";LAYER:" marker whose number equals
// layer. With last true, returns the row before the next marker, or the final row if none follows.
// Returns -1 when no marker matches.
int GCodeEditor::layerRow(int layer, bool last) const
{
    static const char key[] = ";LAYER:";
    const qint64 keySize = qint64(sizeof key) - 1;
    const char* begin = data.constData();
    int found = -1;
    for (size_t i = 0; i < starts.size(); ++i) {
        const qint64 start = starts[i];
        const qint64 end = i + 1 < starts.size() ? starts[i + 1] : shownEnd;
        // Lines no longer than the key are skipped; the rest of the line, with its line break, is
        // trimmed before parsing, so ";LAYER: 12\r\n" gives 12.
        if (end - start <= keySize || std::memcmp(begin + start, key, size_t(keySize)) != 0)
            continue;
        if (found >= 0)  // the next layer's line ends the layer
            return prefix.size() + int(i) - 1;
        bool ok = false;
        const int n = QByteArray(begin + start + keySize, int(end - start - keySize)).trimmed().toInt(&ok);
        if (ok && n == layer) {
            found = prefix.size() + int(i);
            if (!last)
                return found;
        }
    }
    // found only survives the loop when last is true and no later marker exists, so the layer runs
    // to the final line.
    return found < 0 ? -1 : lineCount() - 1;
}

void GCodeEditor::showRow(int row)
{
    if (row < 0 || row >= lineCount())
        return;
    currentRow = row;
    setSelection(row, 0, row, 0);
    // The bar value is limited to its maximum, but the direct call below sets topRow to row
    // itself.
    verticalBar->setValue(std::min(row, verticalBar->maximum()));
    updateVisibleRow(row);
}

// Sorts the ends, then joins rows with '\n': e.g. anchor (3,5) and caret (1,2) give row 1 from
// column 2, all of row 2 and the first 5 characters of row 3.
QString GCodeEditor::selectedText() const
{
    if (caretRow == anchorRow && caretColumn == anchorColumn)
        return QString();
    int r0 = anchorRow, c0 = anchorColumn, r1 = caretRow, c1 = caretColumn;
    if (r1 < r0 || (r1 == r0 && c1 < c0)) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    if (r0 == r1)
        return lineAt(r0).mid(c0, c1 - c0);
    QString text = lineAt(r0).mid(c0) + '\n';
    for (int r = r0 + 1; r < r1; ++r)
        text += lineAt(r) + '\n';
    return text + lineAt(r1).left(c1);
}

void GCodeEditor::positionAt(const QPoint& point, int& row, int& column) const
{
    row = 0;
    column = 0;
    if (lineCount() == 0)
        return;
    // With lineHeight 16 and topRow 10, y = 40 maps to row 12; the result is clamped to existing
    // rows.
    row = std::clamp(point.y() / lineHeight + topRow, 0, lineCount() - 1);
    const QString line = lineAt(row);
    int x = gutterWidth;
    for (column = leftColumn; column < line.size(); ++column) {
        x += cellWidth(line[column]);
        if (x > point.x())
            return;
    }
    // A click past the text puts the column at the line's end.
    column = line.size();
}

void GCodeEditor::updateVisibleRow(int row)
{
    // Bar values at or beyond lineCount are ignored.
    if (row < lineCount())
        topRow = std::max(0, row);
    update();
}

void GCodeEditor::updateVisibleCol(int col)
{
    leftColumn = std::max(0, col);
    update();
}

void GCodeEditor::copy()
{
    QApplication::clipboard()->setText(selectedText());
}

void GCodeEditor::updateMetrics()
{
    const QFontMetrics m(font());
    lineHeight = std::max(1, m.height());
    // Uses the average advance of ten 'w's, floored at 1 so later divisions never divide by zero.
    charWidth = std::max(1, m.horizontalAdvance(QStringLiteral("wwwwwwwwww")) / 10);
}

void GCodeEditor::updateRanges()
{
    updateMetrics();
    // Rounding up counts a partly visible row; a 200 px height, a 16 px bar and 16 px lines give
    // ceil(11.5) = 12 rows.
    visibleRows = int(std::ceil(float(height() - horizontalBar->height()) / float(lineHeight)));
    visibleColumns = int(std::ceil(float(width() - verticalBar->width() - gutterWidth)
                                   / float(charWidth)));
    // Scrolled fully down, one empty row shows below the last line; 100 lines and 12 visible rows
    // give the range 0 to 89.
    verticalBar->setRange(0, std::max(0, lineCount() - visibleRows + 1));
    if (topRow >= std::max(1, lineCount()))
        topRow = 0;
}

void GCodeEditor::resizeEvent(QResizeEvent*)
{
    updateRanges();
}

int GCodeEditor::cellWidth(QChar c) const
{
    // Glyphs wider than the average width take a double cell, so the grid stays fixed-pitch.
    return QFontMetrics(font()).horizontalAdvance(c) > charWidth ? 2 * charWidth : charWidth;
}

int GCodeEditor::columnX(const QString& line, int column) const
{
    int x = gutterWidth;
    for (int c = leftColumn; c < column; ++c)
        x += c < line.size() ? cellWidth(line[c]) : charWidth;
    return x;
}

void GCodeEditor::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int n = std::max(0, std::min(visibleRows, lineCount() - topRow));
    // The gutter is recomputed on every paint from the widest visible row number plus two cells,
    // so rows up to 120 give 5 cells; positionAt and columnX use the width from the last paint.
    gutterWidth = (QString::number(topRow + n).size() + 2) * charWidth;

    int r0 = anchorRow, c0 = anchorColumn, r1 = caretRow, c1 = caretColumn;
    if (r1 < r0 || (r1 == r0 && c1 < c0)) {
        std::swap(r0, r1);
        std::swap(c0, c1);
    }
    const bool hasSelection = !(r0 == r1 && c0 == c1);
    QFont normal = font();
    QFont bold = font();
    bold.setBold(true);
    int longest = 0;
    QColor lastPen = p.pen().color();  // the pen the rows leave set
    // Row numbers are right-aligned to the gutter width less one cell.
    const int digits = gutterWidth / charWidth - 1;
    for (int i = 0; i < n; ++i) {
        const int row = topRow + i;
        const int y = i * lineHeight;
        // Gutter.
        p.fillRect(0, y, gutterWidth, lineHeight, QColor(225, 225, 225));
        p.setFont(row >= std::min(caretRow, anchorRow) && row <= std::max(caretRow, anchorRow) ? bold
                                                                                             : normal);
        p.setPen(QColor(125, 125, 125));
        p.drawText(QRect(0, y, gutterWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1").arg(row + 1, digits));
        // Text.
        const QString line = lineAt(row);
        longest = std::max(longest, int(line.size()));
        p.fillRect(gutterWidth, y, width() - gutterWidth, lineHeight,
                   row == currentRow ? QColor(Qt::blue).lighter(180) : QColor(Qt::white));
        int selFrom = -1, selTo = -1;
        if (hasSelection && row >= r0 && row <= r1) {
            selFrom = row == r0 ? c0 : 0;
            selTo = row == r1 ? c1 : int(line.size());
        }
        // The command word before the first blank is bold teal. After it, digits and '.' switch
        // the pen to dark teal and capitals to red, and each colour holds until the next switch.
        // From the first ';' on, everything is green.
        QColor pen(0, 127, 127);
        p.setFont(bold);
        bool comment = false, parameter = false;
        int x = gutterWidth;
        for (int c = 0; c < line.size(); ++c) {
            const QChar ch = line[c];
            // The colour state is updated for every character, even ones scrolled off to the left,
            // so it is right at leftColumn.
            if (ch == ';' && !comment) {
                comment = true;
                p.setFont(normal);
                pen = Qt::darkGreen;
            } else if (!comment && !parameter && ch == ' ') {
                parameter = true;
                p.setFont(normal);
            }
            // Draws characters from leftColumn through leftColumn + visibleColumns.
            if (c < leftColumn || c > leftColumn + visibleColumns)
                continue;
            if (!comment && parameter) {
                if (ch.isDigit() || ch == '.')
                    pen = QColor(0, 67, 67);
                else if (ch >= 'A' && ch <= 'Z')
                    pen = QColor(255, 0, 0);
            }
            const int cell = cellWidth(ch);
            if (c >= selFrom && c < selTo)
                p.fillRect(x, y, cell, lineHeight, Qt::gray);
            p.setPen(pen);
            p.drawText(QRect(x, y, cell, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, QString(ch));
            x += cell;
        }
        // A selection that reaches the row's end marks it with half a cell.
        if (selFrom >= 0 && selTo == line.size())
            p.fillRect(x, y, charWidth / 2, lineHeight, Qt::gray);
        p.setFont(normal);
        // The caret later takes the pen that the last drawn row ended with.
        lastPen = pen;
    }
    horizontalBar->setRange(0, longest);
    // The caret is drawn only in the blink's visible phase, and only when its row is on screen.
    if (caretVisible && caretRow >= topRow && caretRow < topRow + n) {
        const int x = columnX(lineAt(caretRow), caretColumn);
        const int y = (caretRow - topRow) * lineHeight;
        p.setPen(lastPen);
        p.drawLine(x, y, x, y + lineHeight);
    }
    p.setPen(QColor(QStringLiteral("#cccccc")));
    p.drawRect(0, 0, width() - 2, height() - 2);
}

void GCodeEditor::mousePressEvent(QMouseEvent* event)
{
    // Remembering the button lets mouseMoveEvent extend only drags that began with the left
    // button.
    pressedButton = event->button();
    if (event->button() == Qt::LeftButton) {
        int row, column;
        positionAt(event->pos(), row, column);
        currentRow = row;
        setSelection(row, column, row, column);
    }
    update();
}

void GCodeEditor::mouseMoveEvent(QMouseEvent* event)
{
    if (pressedButton != Qt::LeftButton || !(event->buttons() & Qt::LeftButton))
        return;
    int row, column;
    positionAt(event->pos(), row, column);
    // Dragging moves just the caret end; the anchor stays where the press put it.
    currentRow = row;
    caretRow = row;
    caretColumn = column;
    update();
}

void GCodeEditor::mouseDoubleClickEvent(QMouseEvent*)
{
    update();
}

void GCodeEditor::wheelEvent(QWheelEvent* event)
{
    // Each wheel event scrolls five rows whatever the size of the delta, within 0 and the bar
    // maximum; setValue then also reaches updateVisibleRow.
    const int delta = event->angleDelta().y();
    if (delta > 0)
        topRow = std::max(0, topRow - 5);
    else
        topRow = std::min(topRow + 5, verticalBar->maximum());
    verticalBar->setValue(topRow);
    update();
}

void GCodeEditor::contextMenuEvent(QContextMenuEvent* event)
{
    // The menu is built on first use and kept; Copy is enabled only while the selection is
    // non-empty.
    if (!contextMenu) {
        contextMenu = new QMenu(this);
        copyAction = contextMenu->addAction(tr("Copy"));
        connect(copyAction, &QAction::triggered, this, &GCodeEditor::copy);
    }
    copyAction->setEnabled(!selectedText().isEmpty());
    contextMenu->popup(event->globalPos());
}

void GCodeEditor::timerEvent(QTimerEvent*)
{
    // Each tick toggles the caret and repaints the whole widget.
    caretVisible = !caretVisible;
    update();
}
