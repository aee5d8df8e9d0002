#include "common/UiGlobals.h"

QWidget* mainWindowInstance = nullptr;

double uiScaleFactor()
{
    return 1.0;
}
