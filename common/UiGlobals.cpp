/*
 * Holds the main-window pointer and a fixed interface scale of 1.
 */
#include "common/UiGlobals.h"

QWidget* mainWindowInstance = nullptr;

double uiScaleFactor()
{
    return 1.0;
}

int uiScaled(int value)
{
    return int(value * uiScaleFactor());
}
