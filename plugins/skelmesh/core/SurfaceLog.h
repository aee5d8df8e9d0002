#pragma once

#include <QLoggingCategory>

// Debug lines of the skeleton surface: grid size, field sampling and the
// polygoniser's end ("tarvo.skelmesh.surface"); off unless turned on, e.g.
// QT_LOGGING_RULES="tarvo.skelmesh.surface.debug=true".
Q_DECLARE_LOGGING_CATEGORY(skeletonSurfaceLog)
