#pragma once

#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/CageSplitPoint.h"

#include <QList>
#include <QString>

namespace ZEL {
namespace CageModeling {

// The text form of a cage design as models carry it: a first line
// "initType count initSize", then one line per record, chosen by its
// letter: e extrude (7 fields), t translate (6), m smooth (5), s split (4,
// or 16 for a free split with its two points), d delete (3), g merge (5).
// Doubles are written with six significant digits; the reader takes any
// number form, and a number that does not parse reads as 0.
namespace RecordList {

QString headerLine(int initType, int count, double initSize);

// Reads the first line. initType is replaced when the line has a field;
// initSize only when the line has exactly three fields. The values are
// taken as written; the caller applies its own bounds.
void readHeader(const QString& line, int& initType, double& initSize, bool& sizeGiven);

// The line of one record; points are used for a free split (type split,
// pickType 1, mode -1), which needs two.
QString recordLine(const CageOperationRecord& record, const QList<CageSplitPoint>& points);

// Parses one record line; false when the line is skipped (unknown first
// letter or a field count other than its letter's). points receives the
// two points of a free split (each with the record's element), else stays
// empty.
bool readRecord(const QString& line, CageOperationRecord& record, QList<CageSplitPoint>& points);

}  // namespace RecordList
}  // namespace CageModeling
}  // namespace ZEL
