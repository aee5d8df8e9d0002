#pragma once

#include <QString>

namespace ZEL {

// A data file or folder shipped with the program, named relative to the
// application folder ("plugins/Text/", "data/Models/a.stl"): its path in the
// application folder, wherever the program was started from. Only where the
// application folder does not hold it and the working directory does (a
// program run from a build tree, as tests are) is the working directory's
// path ("./" + relative) returned. Needs the QCoreApplication.
QString applicationDataPath(const QString& relative);

}  // namespace ZEL
