/*
 * Defines the category declared in the header; only info messages and above are on by default.
 */
#include "plugins/skelmesh/core/SurfaceLog.h"

Q_LOGGING_CATEGORY(skeletonSurfaceLog, "tarvo.skelmesh.surface", QtInfoMsg)
