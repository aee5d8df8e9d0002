#include "common/view/GlxWindowBackground.h"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace ZEL {

namespace {

// A 0-255 component placed in the bits of a visual's channel mask.
unsigned long inMask(int component, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while (!(mask & (1ul << shift)))
        ++shift;
    const unsigned long top = mask >> shift;  // all ones, as wide as the channel
    const unsigned long value = (static_cast<unsigned long>(component) * top + 127) / 255;
    return (value << shift) & mask;
}

}  // namespace

bool setCurrentGlxWindowBackground(unsigned long window, int red, int green, int blue)
{
    Display* display = glXGetCurrentDisplay();
    if (!display || window == 0 || glXGetCurrentDrawable() != window)
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual)
        return false;
    const Visual* visual = attributes.visual;
    // The class member is spelt c_class when compiled as C++.
    if (visual->c_class != TrueColor && visual->c_class != DirectColor)
        return false;
    const unsigned long pixel = inMask(red, visual->red_mask) | inMask(green, visual->green_mask)
                                | inMask(blue, visual->blue_mask);
    XSetWindowBackground(display, window, pixel);
    XFlush(display);
    return true;
}

}  // namespace ZEL
