#pragma once

#include <QtGlobal>

#include <gtest/gtest.h>

// What a GL test does when it finds no OpenGL context, or a GL widget that
// never painted. Without an X display (a plain ctest run, the build's test
// discovery) there is no GL at all and the test is skipped. With a display,
// as the test command gives every test under Xvfb, GL must work: a missing
// context there is a fault of the test or the program, never a quiet skip.
// Returns from the calling function like GTEST_SKIP and FAIL do; a test
// that calls a helper using it checks IsSkipped() or HasFatalFailure().
#define SKIP_OR_FAIL_WITHOUT_GL(why)                                          \
    do {                                                                      \
        if (qEnvironmentVariableIsEmpty("DISPLAY"))                           \
            GTEST_SKIP() << why;                                              \
        else                                                                  \
            GTEST_FAIL() << why << " although the display "                   \
                         << qgetenv("DISPLAY").constData() << " is set";      \
    } while (0)

// How long a GL test waits for a widget's first paint: generous, because
// the test command runs every test binary at once on a busy machine. Only a
// bound on waiting, never a measured time.
constexpr int kGLPaintWaitMs = 30000;

#include <QApplication>
#include <QElapsedTimer>

// Runs the event loop until pred() holds or ms have passed; returns pred().
template <typename Pred>
bool waitFor(Pred pred, int ms = kGLPaintWaitMs)
{
    QElapsedTimer t;
    t.start();
    while (!pred() && t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return pred();
}
