/*
 * Default behaviour for input handlers: every operation returns 0, so none of them consumes an
 * event. Only mouse press and release keep state: the button and modifiers of the current press,
 * for subclasses that call these defaults.
 */
#include "plugins/scenegraph/EventHandler.h"

namespace ZEL {
namespace SceneGraph {

EventHandler::~EventHandler() = default;

QString EventHandler::handlerName() const
{
    return QString();
}

bool EventHandler::isManipulator() const
{
    return false;
}

int EventHandler::resize(int, int)
{
    return 0;
}

int EventHandler::mouseMove(int, int)
{
    return 0;
}

#ifndef TARVO_SCENEGRAPH_SKELETON_FORM
int EventHandler::leave()
{
    return 0;
}
#endif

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

int EventHandler::keyRelease(int&, int)
{
    return 0;
}

int EventHandler::keyPress(int&, int)
{
    return 0;
}

int EventHandler::wheel(float*)
{
    return 0;
}

}  // namespace SceneGraph
}  // namespace ZEL
