#pragma once

#include <QString>

namespace ZEL {

// The name a save dialog's answer is written under: fileName with the
// suffix of the chosen filter added when the typed name has none. The
// suffix is the first "*.ext" in selectedFilter ("STL Files (*.stl)" gives
// ".stl"); a name that already has a suffix, an empty name and a filter
// without one ("All files (*)") are returned as they are. Only the last
// part of the path counts, so "/home/a.b/export" becomes
// "/home/a.b/export.stl"; a name ending in a dot takes the suffix without a
// second dot.
//
// Every save dialog of the program and the plug-ins passes its answer
// through this, so that "export_all" with "STL Files (*.stl)" chosen saves
// "export_all.stl" and the open dialog's filter lists it afterwards.
QString withFilterSuffix(const QString& fileName, const QString& selectedFilter);

}  // namespace ZEL
