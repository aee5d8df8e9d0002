#pragma once

#include "tools/slicer/SettingMapper.h"
#include "tools/slicer/StlSurvey.h"

#include <string>

namespace ZEL::Slicer {

// The most layers a print may have: those of a model as tall as the largest
// printer the adapter takes (kLargestPrinter, 2 m) at 0.05 mm, the thinnest
// of the common layer heights. Every model a printer builds at 0.05 mm or
// more stays within it; thinner layers are taken as long as the model is
// low enough (0.4 m at 0.01 mm). A tall model at layers of a few
// micrometres is what it keeps from the engine, which would spend minutes
// on its hundreds of thousands of layers.
constexpr double kThinnestCommonLayer = 50;  // micrometres
constexpr double kMaxLayers = kLargestPrinter / kThinnestCommonLayer;

// The layers the engine makes of a model whose printed part (above what
// objectSink cuts off) is printedHeight mm high: the first of
// settings.initialLayer, then one for each settings.layer or part of it
// (a part below a millionth of a layer, float dust, makes none); at least 1.
double layerCount(double printedHeight, const EngineSettings& settings);

// Why mesh cannot be printed with settings, in one line naming the values
// and their bounds exactly; empty when it can. A model is refused when it is
// wider or deeper than the bed, higher than settings.machineHeight (when
// given), or needs more than kMaxLayers layers (the line then names
// "layerThickness" as the setting to raise). Float coordinates of a model
// made to the printer's size may be 0.001 mm over.
std::string whyModelDoesNotFit(const StlSurvey& mesh, const EngineSettings& settings);

}  // namespace ZEL::Slicer
