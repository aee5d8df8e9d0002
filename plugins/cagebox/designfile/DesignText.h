#pragma once

#include "plugins/cagebox/designfile/DesignContent.h"

#include <QByteArray>

namespace ZEL {
namespace CageModeling {

// The text of a design file, one item a line, every line ended by "\n",
// fields separated by one blank, pairs and triples joined by "/":
//
//   <initType> <initSize>
//   ~beginInfo
//   e <mode> <pickType>/<element> <x>/<y>/<z>      extrude
//   t <pickType>/<element> <x>/<y>/<z>             translate
//   sm <mode> <pickType>/<element> <int value>     smooth
//   sp <mode> <pickType>/<element> <value>         split
//   d <pickType>/<element>                         delete
//   m <mode> <pickType>/<element> <int value>      merge
//   ~endInfo
//   ~beginSpoints                                  for every key, ascending
//   key <history index>
//   p <element>/<facePosition> <onVertex 0|1> <x>/<y>/<z> <halfedge>
//   ~endSpoints
//
// Doubles have 16 digits: in general notation up to the first e, t or sp
// line and in scientific notation from that line's doubles on, so the size
// of the first line is always in general notation.
namespace DesignText {

QByteArray write(const DesignContent& design);

// Reads a whole file's bytes. False, with design untouched, when the first
// line does not start with '0', '1' or '2'. Lines are compared without
// their line ends ("\n" or "\r\n", the last one may have none); numbers
// are read as the C library's atoi and atof read them, a missing one as 0.
// The initial size is used as stored, also when it is 0 or below (a
// missing one reads as 0); only one that is not finite becomes 20. The
// offsets of e and t lines are rounded to single precision, the values of
// sm and m lines are integers. Lines that are not part of the format are
// ignored. A design of more than OperationManager::maxRecords records is
// refused as well (false, design untouched, tooManyRecords set when given),
// as soon as the record past the limit is met. The cage debug log gets
// "load_type_" and the new section (0 none, 1 records, 2 points) for every
// "~" line, and "Atoi_Error" or "Atof_Error" for every missing number.
bool read(const QByteArray& text, DesignContent& design, bool* tooManyRecords = nullptr);

}  // namespace DesignText
}  // namespace CageModeling
}  // namespace ZEL
