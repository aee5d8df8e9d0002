#pragma once

#include <string>
#include <utility>
#include <vector>

namespace ZEL::Slicer {

using SettingList = std::vector<std::pair<std::string, std::string>>;

// The engine's settings for one run: global ones go before "-e0", the
// extruder's after it.
struct EngineSettings {
    SettingList global;
    SettingList extruder;
    double filamentDiameter = 1.75;  // mm, to turn filament volume into length
    double initialLayer = 0.3;  // mm, the first layer's height
    double objectSink = 0;  // mm cut off at the model's bottom
};

// Maps the legacy settings (lengths in micrometres, speeds in mm/s, flags 0
// or 1) to the engine's settings (lengths in millimetres). The engine takes
// no formulas from its definition file, so every setting that the engine
// would otherwise derive from a mapped one (line widths, layer heights of
// the parts, flows) is written out too. Settings not given keep the values
// of a plain run of the legacy slicer.
//
// Returns false, with error naming the setting, for an unknown setting name,
// a value that is not a finite number, or a value outside what a printer
// can do (a layer height that is not above 0 or above 10 mm, billions of
// wall lines, a bed of no size).
bool mapSettings(const SettingList& legacy, EngineSettings& out, std::string& error);

// A number as the engine reads it: at most six significant digits, no
// trailing zeros, "." as decimal point.
std::string engineNumber(double v);

}  // namespace ZEL::Slicer
