/*
 * Checks a surveyed model against the mapped settings before the engine runs. It checks the bed's
 * width and depth, then the printed height against machineHeight, then layerCount against
 * kMaxLayers, and returns the first refusal as one line.
 */
#include "tools/slicer/ModelFit.h"

#include "tools/slicer/ExactNumber.h"

#include <cmath>

namespace ZEL::Slicer {

double layerCount(double printedHeight, const EngineSettings& settings)
{
    // A height no greater than the first layer, or NaN, makes one layer. Example: 10 mm with a 0.3
    // mm first layer and 0.1 mm layers gives 1 + ceil(97 - 1e-6) = 98.
    if (!(printedHeight > settings.initialLayer))
        return 1;
    return 1 + std::ceil((printedHeight - settings.initialLayer) / settings.layer - 1e-6);
}

std::string whyModelDoesNotFit(const StlSurvey& mesh, const EngineSettings& settings)
{
    // Float coordinates of a model made to the printer's size may be a hair over.
    constexpr double slack = 0.001;
    if (mesh.width > settings.bedWidth + slack || mesh.depth > settings.bedDepth + slack)
        return "the model is " + exactNumber(mesh.width) + " x " + exactNumber(mesh.depth)
               + " mm, larger than the printer's bed (" + exactNumber(settings.bedWidth) + " x "
               + exactNumber(settings.bedDepth) + " mm)";
    const double printed = mesh.height() - settings.objectSink;
    // A machineHeight of 0, the default, skips this check.
    if (settings.machineHeight > 0 && printed > settings.machineHeight + slack)
        return "the model is " + exactNumber(printed)
               + " mm high, higher than the printer can build ("
               + exactNumber(settings.machineHeight) + " mm)";
    if (const double layers = layerCount(printed, settings); layers > kMaxLayers)
        return "the model is " + exactNumber(printed) + " mm high: at layers of "
               + exactNumber(settings.layer) + " mm that makes " + exactNumber(layers)
               + " layers, more than the " + exactNumber(kMaxLayers) + " of the tallest printer ("
               + exactNumber(kLargestPrinter / 1000) + " mm) at "
               + exactNumber(kThinnestCommonLayer / 1000) + " mm; set a larger \"layerThickness\"";
    return {};
}

}  // namespace ZEL::Slicer
