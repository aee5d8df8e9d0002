#pragma once

#include <string>
#include <vector>

namespace ZEL::Slicer {

// Turns the engine's standard-error lines into the lines the print tab
// reads, in this order over a run:
//   "Layer count: N"
//   "Progress:inset:i:N"  then  "Progress:skin:i:N"   (the engine's one
//                                "inset+skin" stage, first half and second)
//   "Progress:export:i:N"
//   "Print time: S"        (seconds)
//   "Filament: L"          (millimetres of filament)
// Every other engine line is dropped, so nothing the engine prints can be
// mistaken for one of these. Repeated progress values are sent once.
class ProgressTranslator {
public:
    // filamentDiameter in mm turns the engine's volume into a length.
    explicit ProgressTranslator(double filamentDiameter, bool progress = true);

    // One engine line (without its line end); returns the lines to send.
    std::vector<std::string> feed(const std::string& line);
    // Lines owed once the engine has ended successfully (the full bar when
    // the engine skipped its last progress lines).
    std::vector<std::string> finish();

    int layerCount() const { return layers; }

private:
    void progressLine(std::vector<std::string>& out, const char* stage, long long i);
    void insetSkin(std::vector<std::string>& out, double fraction);

    double diameter;
    bool withProgress;
    int layers = 0;
    std::string lastLine;
    long long insetSkinDone = -1;  // highest step of the 0..2N scale sent
    long long exportDone = -1;
};

}  // namespace ZEL::Slicer
