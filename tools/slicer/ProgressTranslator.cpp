/*
 * Filters the engine's standard-error lines through a small state. "Layer count" sets the total N
 * that every progress line is scaled to. The one inset+skin fraction is spread over a 0..2N scale
 * whose halves become inset and skin, and export follows on 0..N. Steps only ever rise. Print time
 * and filament volume are rewritten in the tab's units, and finish() fills both bars after a
 * successful run.
 */
#include "tools/slicer/ProgressTranslator.h"

#include <cmath>
#include <cstdlib>

namespace ZEL::Slicer {

namespace {

bool startsWith(const std::string& s, const char* prefix, size_t& rest)
{
    const std::string p(prefix);
    if (s.compare(0, p.size(), p) != 0)
        return false;
    rest = p.size();
    return true;
}

// A whole number at text[pos...] (blanks before it allowed); false when
// there is none or it is out of range.
bool readNumber(const std::string& text, size_t pos, double& value, size_t* end = nullptr)
{
    if (pos > text.size())
        return false;
    const char* begin = text.c_str() + pos;
    char* stop = nullptr;
    // strtod also takes a fraction or an exponent; infinity and NaN are refused.
    value = std::strtod(begin, &stop);
    if (stop == begin || !std::isfinite(value))
        return false;
    if (end)
        *end = pos + size_t(stop - begin);
    return true;
}

}  // namespace

ProgressTranslator::ProgressTranslator(double filamentDiameter, bool progress)
    : diameter(filamentDiameter), withProgress(progress)
{
}

void ProgressTranslator::progressLine(std::vector<std::string>& out, const char* stage,
                                      long long i)
{
    if (!withProgress)
        return;
    std::string line = std::string("Progress:") + stage + ":" + std::to_string(i) + ":"
                       + std::to_string(layers);
    if (line != lastLine) {
        lastLine = line;
        out.push_back(line);
    }
}

void ProgressTranslator::insetSkin(std::vector<std::string>& out, double fraction)
{
    if (layers <= 0)
        return;
    fraction = std::min(1.0, std::max(0.0, fraction));
    // Example: with N = 200, a fraction of 0.3 gives step 120, sent as inset 120 of 200; 0.75
    // gives 300, sent as skin 100 of 200.
    const long long step = std::llround(fraction * 2.0 * layers);
    if (step <= insetSkinDone)
        return;
    // Crossing from the first half into the second closes the inset phase.
    if (insetSkinDone < layers && step > layers)
        progressLine(out, "inset", layers);
    insetSkinDone = step;
    if (step <= layers)
        progressLine(out, "inset", step);
    else
        progressLine(out, "skin", step - layers);
}

std::vector<std::string> ProgressTranslator::feed(const std::string& raw)
{
    std::vector<std::string> out;
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
        line.pop_back();
    size_t rest = 0;
    double value = 0;
    if (startsWith(line, "Layer count: ", rest)) {
        if (readNumber(line, rest, value) && value >= 0 && value < 1e9) {
            // Only values from 0 up to a billion are taken, cut to a whole number; anything else
            // keeps the earlier total and sends nothing.
            layers = int(value);
            out.push_back("Layer count: " + std::to_string(layers));
        }
    } else if (startsWith(line, "Progress:inset+skin:", rest)
               || startsWith(line, "Progress:export:", rest)) {
        const bool isExport = line.compare(0, 16, "Progress:export:") == 0;
        double i = 0, n = 0;
        size_t end = 0;
        // A line before any layer count, without ":" between i and n, or with n not above 0 is
        // dropped.
        if (!readNumber(line, rest, i, &end) || end >= line.size() || line[end] != ':'
            || !readNumber(line, end + 1, n) || n <= 0 || layers <= 0)
            return out;
        const double fraction = i / n;
        if (isExport) {
            // Export starting means inset+skin has ended, so that bar is filled first even when
            // the engine skipped its last inset+skin lines.
            insetSkin(out, 1.0);
            const long long step = std::llround(std::min(1.0, std::max(0.0, fraction)) * layers);
            if (step > exportDone) {
                exportDone = step;
                progressLine(out, "export", step);
            }
        } else {
            insetSkin(out, fraction);
        }
    } else if (startsWith(line, "Print time (s): ", rest)) {
        if (readNumber(line, rest, value) && value >= 0)
            out.push_back("Print time: " + std::to_string(std::llround(value)));
    } else if (startsWith(line, "Filament (mm^3): ", rest)) {
        // The volume divided by the filament's cross-section gives its length: at 2.89 mm the area
        // is about 6.56 mm^2, so 656 mm^3 makes 100 mm.
        const double area = M_PI * diameter * diameter / 4.0;
        if (readNumber(line, rest, value) && value >= 0 && area > 0)
            out.push_back("Filament: " + std::to_string(std::llround(value / area)));
    }
    return out;
}

std::vector<std::string> ProgressTranslator::finish()
{
    std::vector<std::string> out;
    // Without a layer count nothing is owed, as every progress line is scaled to it.
    if (layers > 0) {
        insetSkin(out, 1.0);
        if (exportDone < layers) {
            exportDone = layers;
            progressLine(out, "export", layers);
        }
    }
    return out;
}

}  // namespace ZEL::Slicer
