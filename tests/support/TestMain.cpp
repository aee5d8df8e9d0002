// Test entry point shared by every test executable.
//
// Before Qt starts, HOME and the XDG folders are pointed at a temporary
// folder, so the user's Documents folder (QStandardPaths) never touches a
// real home; each test then gets a fresh home of its own below it
// (HomePerTest.h). Widgets run on the offscreen platform unless the caller
// chose another one. Under an X display one connection to it stays open
// while the tests run (see DisplayHold.h).

#include "support/DisplayHold.h"
#include "support/HomePerTest.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    holdDisplay();
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/tarvo-test-XXXXXX"));
    if (!home.isValid() || !HomePerTest::use(home.path()))
        return 2;
    // Mesa's shader disk cache runs a thread that its screen teardown can
    // wait on forever when several GL processes exit at once; the tests
    // gain nothing from the cache.
    qputenv("MESA_SHADER_CACHE_DISABLE", "true");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    auto* app = new QApplication(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new HomePerTest(home.path()));
    const int result = RUN_ALL_TESTS();

    // Leave without tearing the GUI down: Mesa's software renderer can hang
    // in XCloseDisplay while joining its worker threads when many GL test
    // processes end at once. Everything worth keeping is written by now.
    (void)app;
    home.remove();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(result);
}
