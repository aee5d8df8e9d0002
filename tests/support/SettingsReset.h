#pragma once

#include "app/print/Config.h"

// Puts the process-wide settings store back to its defaults, so that a test
// does not see what an earlier one changed (print volume, snapping, colours).
inline void resetSettings()
{
    delete Config::instance();
    Config::initSettings();
}
