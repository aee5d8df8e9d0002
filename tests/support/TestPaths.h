#pragma once

#include <QString>

namespace TestPaths {

// Folder of the checked-in test files (tests/data).
QString dataDir();

// Full path of a file in tests/data.
QString data(const QString& name);

// The temporary home folder of the running test (see HomePerTest.h); the
// user's Documents folder lies inside it. Outside a test, the process's.
QString home();

// A fresh, empty folder below the temporary home, unique per call; made in a
// test, it goes with the test's home.
QString freshDir(const QString& hint = QStringLiteral("t"));

}  // namespace TestPaths
