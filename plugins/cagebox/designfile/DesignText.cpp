/*
 * Turns a DesignContent into its line-based text and back. write emits a header line of primitive
 * and size, the records between ~beginInfo and ~endInfo, then one ~beginSpoints block per key.
 * read walks the text line by line with a small section state, parsing records and points in the
 * token layout the writer uses. Numbers are read with C-locale strtod and strtoll, so a file reads
 * the same in any locale.
 */
#include "plugins/cagebox/designfile/DesignText.h"

#include "plugins/cagebox/core/CageLog.h"
#include "plugins/cagebox/core/OperationManager.h"

#include <QList>

#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>

#include <locale.h>
#include <stdlib.h>

namespace ZEL {
namespace CageModeling {
namespace DesignText {

namespace {

constexpr double DefaultSize = 20.0;

// ---- writing --------------------------------------------------------------

class Writer {
public:
    void line(const QByteArray& text)
    {
        out += text;
        out += '\n';
    }
    // Doubles switch to scientific notation for good at the first e, t or
    // sp line.
    void startScientific() { scientific = true; }
    // 16 significant digits either way; before the switch 0.5 prints as "0.5". The header is
    // written before any record, so its size is never scientific, while the point blocks, written
    // after all records, are scientific whenever one e, t or sp record exists.
    QByteArray real(double v) const { return QByteArray::number(v, scientific ? 'e' : 'g', 16); }
    static QByteArray integer(int v) { return QByteArray::number(v); }
    // Smooth and merge values are stored as integers.
    static QByteArray truncated(double v)
    {
        // The cast is defined only inside int's range, hence the check: 2.9 gives 2, -2.9 gives
        // -2, and NaN, infinities and 3e9 give 0.
        if (std::isfinite(v) && std::fabs(v) < 2147483647.0)
            return integer(static_cast<int>(v));
        return integer(0);
    }
    QByteArray element(const CageOperationRecord& r) const
    {
        return integer(r.pickType) + '/' + integer(r.element);
    }
    QByteArray vector(double x, double y, double z) const
    {
        return real(x) + '/' + real(y) + '/' + real(z);
    }

    QByteArray out;

private:
    bool scientific = false;
};

void writeRecord(Writer& w, const CageOperationRecord& r)
{
    switch (r.type) {
    case CageOperationRecord::Extrude:
        w.startScientific();
        w.line("e " + w.integer(r.mode) + ' ' + w.element(r) + ' ' + w.vector(r.x, r.y, r.z));
        break;
    case CageOperationRecord::Translate:
        w.startScientific();
        w.line("t " + w.element(r) + ' ' + w.vector(r.x, r.y, r.z));
        break;
    case CageOperationRecord::Smooth:
        w.line("sm " + w.integer(r.mode) + ' ' + w.element(r) + ' ' + w.truncated(r.value));
        break;
    case CageOperationRecord::Split:
        w.startScientific();
        w.line("sp " + w.integer(r.mode) + ' ' + w.element(r) + ' ' + w.real(r.value));
        break;
    case CageOperationRecord::Delete:
        w.line("d " + w.element(r));
        break;
    case CageOperationRecord::Merge:
        w.line("m " + w.integer(r.mode) + ' ' + w.element(r) + ' ' + w.truncated(r.value));
        break;
    default:
        break;
    }
}

void writePoint(Writer& w, const CageSplitPoint& p)
{
    // Read back by readPoint as "p element/facePosition onVertex x/y/z halfedge", e.g. "p 3/1 1
    // 0.5/0/2 7" before the scientific switch.
    w.line("p " + w.integer(p.element) + '/' + w.integer(p.facePosition) + ' '
           + w.integer(p.onVertex ? 1 : 0) + ' ' + w.vector(p.x, p.y, p.z) + ' '
           + w.integer(p.halfedge));
}

// ---- reading --------------------------------------------------------------

// Numbers as atoi and atof read them (a leading number, the rest of the
// token ignored; nothing readable gives 0), in the C locale whatever the
// process's locale.
locale_t cLocale()
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c;
}

double toDouble(const QByteArray& token)
{
    if (token.isEmpty()) {
        qCDebug(cageLog) << "Atof_Error";
        return 0.0;
    }
    // Reads the leading number and ignores the rest: "1.5abc" gives 1.5, and "1,5" gives 1 even
    // where the process locale uses a comma.
    return strtod_l(token.constData(), nullptr, cLocale());
}

int toInt(const QByteArray& token)
{
    if (token.isEmpty()) {
        qCDebug(cageLog) << "Atoi_Error";
        return 0;
    }
    // Read as 64 bits so values past int's range clamp instead of wrapping: "3000000000" gives
    // INT_MAX; a token with no leading number gives 0.
    const long long v = std::strtoll(token.constData(), nullptr, 10);
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

// Rounds to single precision; beyond its range the value becomes an
// infinity, as the rounding itself would.
double toSingle(double v)
{
    if (std::isnan(v))
        return v;
    if (std::fabs(v) > static_cast<double>(FLT_MAX))
        return std::copysign(std::numeric_limits<double>::infinity(), v);
    // Extrude and translate offsets pass through here, so 0.1 reads back as 0.10000000149011612.
    return static_cast<double>(static_cast<float>(v));
}

// The blank-separated tokens of a line; a token missing reads as empty.
class Tokens {
public:
    explicit Tokens(const QByteArray& line)
    {
        // Splits on the space character only; runs of spaces leave empty pieces that are dropped,
        // so "e  1" gives two tokens. Tabs do not separate.
        for (const QByteArray& t : line.split(' '))
            if (!t.isEmpty())
                items << t;
    }
    QByteArray at(int i) const { return i < items.size() ? items.at(i) : QByteArray(); }
    // Part k of the token "a/b" or "x/y/z".
    QByteArray part(int i, int k) const
    {
        const QList<QByteArray> parts = at(i).split('/');
        // A missing part, such as part 2 of "1/2", comes back empty and reads as 0.
        return k < parts.size() ? parts.at(k) : QByteArray();
    }

private:
    QList<QByteArray> items;
};

void readElement(const Tokens& t, int i, CageOperationRecord& r)
{
    r.pickType = toInt(t.part(i, 0));
    r.element = toInt(t.part(i, 1));
}

void readOffset(const Tokens& t, int i, CageOperationRecord& r)
{
    r.x = toSingle(toDouble(t.part(i, 0)));
    r.y = toSingle(toDouble(t.part(i, 1)));
    r.z = toSingle(toDouble(t.part(i, 2)));
}

// A record line of the history section; false for a line that is none.
bool readRecord(const QByteArray& line, CageOperationRecord& r)
{
    const Tokens t(line);
    r = CageOperationRecord();
    r.element = 0;
    const char second = line.size() > 1 ? line.at(1) : '\0';
    // The caller passes only non-empty lines. The first character alone picks the kind, except s,
    // which also needs m or p second; anything else returns false and the caller skips the line.
    switch (line.at(0)) {
    case 'e':
        r.type = CageOperationRecord::Extrude;
        r.mode = toInt(t.at(1));
        readElement(t, 2, r);
        readOffset(t, 3, r);
        return true;
    case 't':
        r.type = CageOperationRecord::Translate;
        readElement(t, 1, r);
        readOffset(t, 2, r);
        return true;
    case 's':
        if (second != 'm' && second != 'p')
            return false;
        r.type = second == 'm' ? CageOperationRecord::Smooth : CageOperationRecord::Split;
        r.mode = toInt(t.at(1));
        readElement(t, 2, r);
        // Smooth values are read as integers; split values as doubles, without the
        // single-precision rounding offsets get.
        r.value = second == 'm' ? toInt(t.at(3)) : toDouble(t.at(3));
        return true;
    case 'd':
        r.type = CageOperationRecord::Delete;
        readElement(t, 1, r);
        return true;
    case 'm':
        r.type = CageOperationRecord::Merge;
        r.mode = toInt(t.at(1));
        readElement(t, 2, r);
        r.value = toInt(t.at(3));
        return true;
    default:
        return false;
    }
}

CageSplitPoint readPoint(const QByteArray& line)
{
    const Tokens t(line);
    CageSplitPoint p;
    p.element = toInt(t.part(1, 0));
    p.facePosition = toInt(t.part(1, 1));
    p.onVertex = toInt(t.at(2)) != 0;
    // Point coordinates keep full double precision; any nonzero onVertex token counts as true.
    p.x = toDouble(t.part(3, 0));
    p.y = toDouble(t.part(3, 1));
    p.z = toDouble(t.part(3, 2));
    p.halfedge = toInt(t.at(4));
    return p;
}

QByteArray withoutLineEnd(QByteArray line)
{
    // Also strips a carriage return, so files with CRLF line ends read the same.
    while (line.endsWith('\r') || line.endsWith('\n'))
        line.chop(1);
    return line;
}

}  // namespace

QByteArray write(const DesignContent& design)
{
    Writer w;
    w.line(w.integer(design.initType) + ' ' + w.real(design.initSize));
    w.line("~beginInfo");
    for (const CageOperationRecord& r : design.records)
        writeRecord(w, r);
    w.line("~endInfo");
    for (auto it = design.splitPoints.cbegin(); it != design.splitPoints.cend(); ++it) {
        w.line("~beginSpoints");
        w.line("key " + w.integer(it.key()));
        for (const CageSplitPoint& p : it.value())
            writePoint(w, p);
        w.line("~endSpoints");
    }
    return w.out;
}

bool read(const QByteArray& text, DesignContent& design, bool* tooManyRecords)
{
    if (tooManyRecords)
        *tooManyRecords = false;
    // Line by line in place: a list of every line would cost several times
    // the text.
    int next = 0;
    // Returns the text up to the next newline and steps past it; at the end it returns the rest
    // and leaves next one past the size, which ends the loop below. A text ending in a newline
    // yields one last empty line, which is skipped.
    auto nextLine = [&text, &next]() {
        int end = text.indexOf('\n', next);
        if (end < 0)
            end = text.size();
        const QByteArray line = text.mid(next, end - next);
        next = end + 1;
        return line;
    };
    const QByteArray first = withoutLineEnd(nextLine());
    // Only the first character gives the primitive: "1 20" gives type 1 and size 20, and "12 5"
    // also gives type 1, with size 5 from the second token.
    if (first.isEmpty() || first.at(0) < '0' || first.at(0) > '2')
        return false;

    DesignContent d;
    d.initType = first.at(0) - '0';
    const double size = toDouble(Tokens(first).at(1));
    // Used as stored, 0 and below included; only a size that is no number
    // ("nan", "inf", out of range) would put no usable point in the cage.
    d.initSize = std::isfinite(size) ? size : DefaultSize;

    enum Section { None, Records, Points } section = None;
    int key = 0;
    QList<CageSplitPoint> pending;
    while (next <= text.size()) {
        const QByteArray line = withoutLineEnd(nextLine());
        if (line.isEmpty())
            continue;
        if (line.at(0) == '~') {
            if (line == "~beginInfo") {
                section = Records;
                d.hasHistory = true;
                // A history section discards the records and point blocks read so far, so only
                // blocks after the last ~beginInfo are kept.
                d.records.clear();
                d.splitPoints.clear();
            } else if (line == "~beginSpoints") {
                section = Points;
                pending.clear();
            } else {
                // Any other ~ line, ~endInfo included, closes the section; only ~endSpoints stores
                // the block, under the last key read, which carries over from an earlier block
                // when a block has no key line.
                section = None;
                if (line == "~endSpoints")
                    d.splitPoints[key] = pending;
            }
            qCDebug(cageLog) << "load_type_" << int(section);
            continue;
        }
        if (section == Records) {
            CageOperationRecord r;
            // Lines that are no record are skipped; the limit is checked before appending, so the
            // read fails on record maxRecords + 1.
            if (readRecord(line, r)) {
                if (d.records.size() >= OperationManager::maxRecords) {
                    if (tooManyRecords)
                        *tooManyRecords = true;
                    return false;
                }
                d.records << r;
            }
        } else if (section == Points) {
            // Lines outside any section, and point-section lines other than key and p lines, are
            // ignored.
            if (line.startsWith("key "))
                key = toInt(line.mid(4));
            else if (line.at(0) == 'p')
                pending << readPoint(line);
        }
    }
    design = d;
    return true;
}

}  // namespace DesignText
}  // namespace CageModeling
}  // namespace ZEL
