// The test main holds the X display open (DisplayHold.h), so the server does
// not reset under a test: what one connection of the test left on the
// server is still there for the next.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QUuid>
#include <QtGlobal>

#include <X11/Xlib.h>

TEST(DisplayHold, TheServerKeepsItsStateWhenAConnectionOfTheTestCloses)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display (run under Xvfb)";
    // An atom lives until the server resets; a fresh name was never made.
    const QByteArray name = "TARVO_TEST_" + QUuid::createUuid().toByteArray(QUuid::Id128);

    Display* first = XOpenDisplay(nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(XInternAtom(first, name.constData(), False), static_cast<Atom>(None));
    XSync(first, False);
    // Had the server no other client now, it would reset and forget the
    // atom, and drop a connection made meanwhile.
    XCloseDisplay(first);

    Display* second = XOpenDisplay(nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(XInternAtom(second, name.constData(), True), static_cast<Atom>(None));
    XCloseDisplay(second);
}
