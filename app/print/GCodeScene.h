#pragma once

#include "common/view/Scene.h"

#include <memory>
#include <vector>

namespace ZEL {
class GCodePath;
class GCodePoint3D;
}

// The 3D half of the G-code preview: the print bed as a translucent tray
// and a range of layers of a tool path as coloured lines. Travel moves show
// only on the highest layer shown, fill only on the highest six.
class GCodeScene : public ZEL::Scene {
public:
    GCodeScene();
    ~GCodeScene() override;

    // Takes the path over; the shown range becomes its whole layer range.
    void setPath(ZEL::GCodePath* newPath);
    // Drops the path; only the bed is drawn.
    void clearPath();
    const ZEL::GCodePath* currentPath() const { return path.get(); }

    // Whether the segment from a to b is drawn with layers low..high shown.
    static bool segmentShown(const ZEL::GCodePoint3D& a, const ZEL::GCodePoint3D& b, int low,
                             int high);
    // Number of segments drawn for the current range.
    int shownSegmentCount();

    void draw() override;
    void timerTick() override {}

    int lowShown = 0;
    int highShown = 0;
    int lowestLayer = 0;
    int highestLayer = 0;
    bool loaded = false;

private:
    void drawPrintBed();
    void drawPath();
    void updateIndices();

    std::unique_ptr<ZEL::GCodePath> path;
    // Per segment i: the end point's and the start point's positions
    // (vertices 2i and 2i+1) and the end point's colour at both.
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    std::vector<unsigned int> indices;  // vertices of the shown segments
    int indexedLow = 1;
    int indexedHigh = 0;
};
