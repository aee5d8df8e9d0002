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
    double layer = 0.1;  // mm, the height of the layers after the first
    double objectSink = 0;  // mm cut off at the model's bottom
    double bedWidth = 0;  // mm, the printer's print area
    double bedDepth = 0;  // mm
    double machineHeight = 0;  // mm the printer can build up; 0 when not given
};

// The largest printer the adapter takes: 2 m on every side (micrometres).
constexpr double kLargestPrinter = 2e6;

// Maps the legacy settings (lengths in micrometres, speeds in mm/s, flags 0
// or 1) to the engine's settings (lengths in millimetres). The engine takes
// no formulas from its definition file, so every setting that the engine
// would otherwise derive from a mapped one (line widths, layer heights of
// the parts, flows) is written out too. Settings not given keep the values
// of a plain run of the legacy slicer.
//
// Returns false, with error naming the setting, its value and its bounds
// (exactly, see exactNumber), for an unknown setting name, a value that is
// not a finite number, or a value outside what a printer can do: the one
// table of bounds in SettingMapper.cpp keeps speeds from 1 to 1000 mm/s,
// flows above 0 and at most 1000 %, layer heights from 10 micrometres and
// line widths and line spacings from 50 micrometres (a tenth and half of
// the finest nozzle) up to 10 mm, distances on the bed within the bed's
// size, the bed's sides and the printer's height at most kLargestPrinter
// and line counts at most 300. Values that switch a setting off or hand it
// to another (0 for a speed that follows the print speed, -1 for no
// infill) stay allowed.
//
// Besides the legacy settings, "machineHeight" (micrometres) gives the
// height the printer can build up to; without it the model's height is not
// checked against the printer.
bool mapSettings(const SettingList& legacy, EngineSettings& out, std::string& error);

// A number as the engine reads it: at most six significant digits, no
// trailing zeros, "." as decimal point.
std::string engineNumber(double v);

}  // namespace ZEL::Slicer
