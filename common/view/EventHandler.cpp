/*
 * Default handlers that consume nothing and return 0; only press, release and double click touch
 * the stored button and modifiers.
 */
#include "common/view/EventHandler.h"

namespace ZEL {

EventHandler::~EventHandler() = default;

const char* EventHandler::description()
{
    return "";
}

int EventHandler::isBusy()
{
    return 0;
}

int EventHandler::resize(int, int)
{
    return 0;
}

int EventHandler::mouseMove(int, int)
{
    return 0;
}

int EventHandler::mousePress(int, int, int b, int m)
{
    button = b;
    modifiers = m;
    return 0;
}

int EventHandler::mouseRelease(int, int, int, int)
{
    button = 0;
    return 0;
}

int EventHandler::mouseDoubleClick(int x, int y, int b, int m)
{
    // The call is qualified, so a double click stores button and modifiers even when a subclass
    // overrides mousePress().
    return EventHandler::mousePress(x, y, b, m);
}

int EventHandler::keyRelease(int*, int)
{
    return 0;
}

int EventHandler::keyPress(int*, int)
{
    return 0;
}

int EventHandler::wheel(float*)
{
    return 0;
}

}  // namespace ZEL
