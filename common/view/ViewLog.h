#pragma once

#include <QLoggingCategory>

// Logging category "tarvo.view" of the 3D views: the scene base, the render
// widget, the GL set-up and the model scene's drawing.
// Debug lines are off by default and turned on with QT_LOGGING_RULES, for
// example "tarvo.view.debug=true"; warnings are on.
Q_DECLARE_LOGGING_CATEGORY(lcView)
