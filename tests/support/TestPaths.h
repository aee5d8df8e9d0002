#pragma once

#include <QString>

namespace TestPaths {

// Folder of the checked-in test files (tests/data).
QString dataDir();

// Full path of a file in tests/data.
QString data(const QString& name);

// The temporary home folder the test main set up; the user's Documents
// folder lies inside it.
QString home();

// A fresh, empty folder below the temporary home, unique per call.
QString freshDir(const QString& hint = QStringLiteral("t"));

}  // namespace TestPaths
