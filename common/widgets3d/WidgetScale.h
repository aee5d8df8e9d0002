#pragma once

#include <functional>

namespace ZEL {

// The interface scale factor of the in-view buttons and the orientation
// cube: they multiply their pixel positions and sizes by it (and truncate
// the products to integers). By default it is the program's
// uiScaleFactor(); a host (or a test) may hand in another source.
class WidgetScale {
public:
    // The current factor, read from the source each time.
    static double factor();

    // Replaces the source; an empty function restores uiScaleFactor().
    static void setSource(std::function<double()> source);

    // value * factor(), truncated towards zero.
    static int scaled(int value);
};

}  // namespace ZEL
