#include "support/DisplayHold.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

bool holdDisplay()
{
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0')
        return false;
    // Qt's GL connection is used from more than one thread.
    XInitThreads();
    // A reset takes the server a moment; a display that is not there at
    // all costs the process these few tries.
    constexpr int kTries = 20;
    constexpr std::chrono::milliseconds kPause(25);
    for (int i = 0; i < kTries; ++i) {
        if (i > 0)
            std::this_thread::sleep_for(kPause);
        // Never closed: the process ends with it.
        if (XOpenDisplay(nullptr) != nullptr)
            return true;
    }
    std::fprintf(stderr, "test main: the X display %s cannot be opened\n", name);
    return false;
}
