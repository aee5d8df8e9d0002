#include "plugins/cagebox/core/RecordList.h"

#include <QStringList>

#include <cmath>
#include <limits>

namespace ZEL {
namespace CageModeling {
namespace RecordList {

namespace {

QString num(double v)
{
    // Six significant digits, in fixed or exponent form: 0.1234567 is written 0.123457 and
    // 1234567.0 as 1.23457e+06, so a value read back can differ from the one held.
    return QString::number(v, 'g', 6);
}

QString num(int v)
{
    return QString::number(v);
}

// Smooth and merge values are written truncated to an integer; a value
// that has none (not finite, out of range) keeps its number form so that
// the line still reads back as it was.
QString truncated(double v)
{
    // The bound keeps the int cast defined. The cast drops the fraction toward zero, so 2.7 writes
    // 2 and -2.7 writes -2.
    if (std::isfinite(v) && std::fabs(v) < 2147483647.0)
        return QString::number(static_cast<int>(v));
    return num(v);
}

double toDouble(const QString& s)
{
    bool ok = false;
    const double v = s.toDouble(&ok);
    return ok ? v : 0.0;
}

// Integers in any number form: "3", "3.0", "3e0"; anything else is 0.
int toInt(const QString& s)
{
    bool ok = false;
    const int v = s.toInt(&ok);
    if (ok)
        return v;
    // The fallback truncates too: "2.9" reads 2, and "1e10", beyond int, reads 0.
    const double d = s.toDouble(&ok);
    if (ok && std::isfinite(d) && std::fabs(d) < 2147483647.0)
        return static_cast<int>(d);
    return 0;
}

// Fields per line, the letter included. 's' has no entry because a split line has two valid
// counts, which readRecord checks itself.
int fieldCount(QChar letter)
{
    switch (letter.toLatin1()) {
    case 'e':
        return 7;
    case 't':
        return 6;
    case 'm':
        return 5;
    case 'd':
        return 3;
    case 'g':
        return 5;
    default:
        return 0;
    }
}

// Reads the six fields x y z facePosition halfedge onVertex starting at index at, so the caller
// must keep at + 5 inside f. Any nonzero onVertex field reads as true.
CageSplitPoint readPoint(const QStringList& f, int at, int element)
{
    CageSplitPoint p;
    p.x = toDouble(f[at]);
    p.y = toDouble(f[at + 1]);
    p.z = toDouble(f[at + 2]);
    p.facePosition = toInt(f[at + 3]);
    p.halfedge = toInt(f[at + 4]);
    p.onVertex = toInt(f[at + 5]) != 0;
    p.element = element;
    return p;
}

}  // namespace

QString headerLine(int initType, int count, double initSize)
{
    return num(initType) + ' ' + num(count) + ' ' + num(initSize);
}

void readHeader(const QString& line, int& initType, double& initSize, bool& sizeGiven)
{
    // split keeps empty parts, so f always has an element: an empty line gives initType 0. A
    // doubled space adds a field, so "2  5 1.5" has four fields and initSize stays as it was. The
    // count field is not read.
    const QStringList f = line.split(' ');
    initType = toInt(f[0]);
    sizeGiven = f.size() == 3;
    if (sizeGiven)
        initSize = toDouble(f[2]);
}

QString recordLine(const CageOperationRecord& r, const QList<CageSplitPoint>& points)
{
    QStringList f;
    switch (r.type) {
    case CageOperationRecord::Extrude:
        f << "e" << num(r.mode) << num(r.pickType) << num(r.element) << num(r.x) << num(r.y)
          << num(r.z);
        break;
    case CageOperationRecord::Translate:
        f << "t" << num(r.pickType) << num(r.element) << num(r.x) << num(r.y) << num(r.z);
        break;
    case CageOperationRecord::Smooth:
        f << "m" << num(r.mode) << num(r.pickType) << num(r.element) << truncated(r.value);
        break;
    case CageOperationRecord::Split:
        // Only this case writes the 16-field form. Missing points are written as default points,
        // so the count stays 16. Every other split writes four fields without its mode.
        if (r.pickType == 1 && r.mode == -1) {
            f << "s" << num(1) << num(r.element) << num(r.value);
            for (int i = 0; i < 2; ++i) {
                const CageSplitPoint p = i < points.size() ? points[i] : CageSplitPoint();
                f << num(p.x) << num(p.y) << num(p.z) << num(p.facePosition) << num(p.halfedge)
                  << num(p.onVertex ? 1 : 0);
            }
        } else {
            f << "s" << num(r.pickType) << num(r.element) << num(r.value);
        }
        break;
    case CageOperationRecord::Delete:
        f << "d" << num(r.pickType) << num(r.element);
        break;
    case CageOperationRecord::Merge:
        f << "g" << num(r.mode) << num(r.pickType) << num(r.element) << truncated(r.value);
        break;
    default:
        return QString();
    }
    return f.join(' ');
}

bool readRecord(const QString& line, CageOperationRecord& r, QList<CageSplitPoint>& points)
{
    // Cleared first, so a rejected line, or any line but a free split, leaves points empty.
    points.clear();
    if (line.isEmpty())
        return false;
    const QChar letter = line.at(0);
    if (letter.unicode() > 0xff)
        return false;  // no letter of the table
    const QStringList f = line.split(' ');
    const int n = f.size();
    r = CageOperationRecord();
    r.element = 0;
    // Only the first character decides the kind and the rest of field 0 is not checked, so "ext 1
    // 2 3 4 5 6" also reads as an extrude.
    switch (letter.toLatin1()) {
    case 'e':
        if (n != fieldCount(letter))
            return false;
        r.type = CageOperationRecord::Extrude;
        r.mode = toInt(f[1]);
        r.pickType = toInt(f[2]);
        r.element = toInt(f[3]);
        r.x = toDouble(f[4]);
        r.y = toDouble(f[5]);
        r.z = toDouble(f[6]);
        return true;
    case 't':
        if (n != fieldCount(letter))
            return false;
        r.type = CageOperationRecord::Translate;
        r.pickType = toInt(f[1]);
        r.element = toInt(f[2]);
        r.x = toDouble(f[3]);
        r.y = toDouble(f[4]);
        r.z = toDouble(f[5]);
        return true;
    case 'm':
    case 'g':
        if (n != fieldCount(letter))
            return false;
        r.type = letter == 'm' ? CageOperationRecord::Smooth : CageOperationRecord::Merge;
        r.mode = toInt(f[1]);
        r.pickType = toInt(f[2]);
        r.element = toInt(f[3]);
        r.value = toDouble(f[4]);
        return true;
    case 's':
        if (n != 4 && n != 16)
            return false;
        r.type = CageOperationRecord::Split;
        // The field count stands for the mode: four fields give 1, and sixteen give -1, matching
        // the form recordLine writes for a free split.
        r.mode = n == 4 ? 1 : -1;
        r.pickType = toInt(f[1]);
        r.element = toInt(f[2]);
        r.value = toDouble(f[3]);
        if (n == 16)
            points << readPoint(f, 4, r.element) << readPoint(f, 10, r.element);
        return true;
    case 'd':
        if (n != fieldCount(letter))
            return false;
        r.type = CageOperationRecord::Delete;
        r.pickType = toInt(f[1]);
        r.element = toInt(f[2]);
        return true;
    default:
        return false;
    }
}

}  // namespace RecordList
}  // namespace CageModeling
}  // namespace ZEL
