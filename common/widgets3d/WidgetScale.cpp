/*
 * Holds the scale source in a function-local static; an empty source falls back to
 * uiScaleFactor().
 */
#include "common/widgets3d/WidgetScale.h"

#include "common/UiGlobals.h"

#include <utility>

namespace ZEL {

namespace {

std::function<double()>& source()
{
    static std::function<double()> s;
    return s;
}

}  // namespace

double WidgetScale::factor()
{
    const auto& s = source();
    return s ? s() : uiScaleFactor();
}

void WidgetScale::setSource(std::function<double()> s)
{
    source() = std::move(s);
}

int WidgetScale::scaled(int value)
{
    // For example, 15 at factor 1.25 gives 18, with the 18.75 truncated.
    return static_cast<int>(value * factor());
}

}  // namespace ZEL
