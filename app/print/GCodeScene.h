#pragma once

#include "common/Vec.h"
#include "common/view/Scene.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace ZEL {
class GCodePath;
class GCodePoint3D;
}

// The 3D half of the G-code preview: the print bed as a translucent tray
// and a range of layers of a tool path as coloured lines. Travel moves show
// only on the highest layer shown, fill only on the highest six. The
// camera starts with its eye at (100, 100, 100) looking at the bed's
// middle; handing over a path leaves it where the user put it.
class GCodeScene : public ZEL::Scene {
public:
    GCodeScene();
    ~GCodeScene() override;

    // Takes the path over; the shown range becomes its whole layer range.
    // The camera does not move.
    void setPath(ZEL::GCodePath* newPath);
    // Drops the path; only the bed is drawn.
    void clearPath();
    const ZEL::GCodePath* currentPath() const { return path.get(); }

    // Whether the segment from a to b is drawn with layers low..high shown.
    static bool segmentShown(const ZEL::GCodePoint3D& a, const ZEL::GCodePoint3D& b, int low,
                             int high);
    // Number of segments drawn for the current range.
    int shownSegmentCount();

    // The colour bytes given to OpenGL: red, green, blue and alpha (0..255)
    // at both ends of every segment, 8 bytes per segment in path order.
    const std::vector<unsigned char>& vertexColours() const { return colours; }

    void draw() override;
    void paintGL() override;
    void timerTick() override {}
    // Whether anything the frame is drawn from (camera, size, path, shown
    // layers, bed) changed since the last frame; the view's timer repaints
    // only then.
    bool needsRepaint() override;

    int lowShown = 0;
    int highShown = 0;
    int lowestLayer = 0;
    int highestLayer = 0;
    bool loaded = false;

private:
    void drawPrintBed();
    void drawPath();
    void updateIndices();
    std::uint64_t stateDigest() const;

    std::unique_ptr<ZEL::GCodePath> path;
    // Per segment i: the end point's and the start point's positions
    // (vertices 2i and 2i+1) and the end point's colour at both.
    std::vector<float> positions;
    std::vector<unsigned char> colours;
    std::vector<unsigned int> indices;  // vertices of the shown segments
    int indexedLow = 1;
    int indexedHigh = 0;
    // stateDigest() when the last frame was painted.
    std::uint64_t paintedDigest = 0;
    bool paintedOnce = false;
};
