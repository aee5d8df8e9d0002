#pragma once

class QWidget;

// Interface scale factor. The in-view buttons and the orientation cube
// multiply their positions and sizes by it and truncate the products to
// integers. Always 1.0.
double uiScaleFactor();

// value * uiScaleFactor(), truncated towards zero: a pixel size of the
// online panels at the interface scale.
int uiScaled(int value);

// The main window, set by its constructor and valid for its lifetime; null
// until a main window exists (the model scene works without one).
extern QWidget* mainWindowInstance;
