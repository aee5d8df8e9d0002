#pragma once

#include "app/print/GCodePath.h"

#include <QString>

#include <atomic>
#include <functional>

namespace ZEL {

// Reads G-code text into a tool path, line by line.
//
// Comments: ";TYPE:SKIRT", ";TYPE:SUPPORT", ";TYPE:WALL-INNER",
// ";TYPE:WALL-OUTER" and ";TYPE:FILL" set the colour and type of the
// following extrusions until the next type comment; ";LAYER:n" sets the
// layer (and widens the path's layer range); ";Layer count: n" and
// ";LAYER_COUNT:n" state the file's layer count.
//
// Moves: only the command words G0, G00, G1 and G01. X and Y are modal (a
// word missing from a move keeps the last value) as is Z; a move records a
// point when its last X or Y word converted. G1 moves take the current
// colour and type, G0 moves are travel. Text after ";" is a comment.
//
// Points are where the head goes: G91 makes the X, Y and Z words of later
// moves distances from the current position, G90 (the state at the start)
// makes them positions again, and G92 gives the current position new
// coordinates for the absolute moves that follow (the head does not move).
// The extruder (E, M82, M83) is not followed.
//
// Numbers that do not convert, are out of range or not finite are skipped.
// Lines longer than maxLineLength are ignored whole, so memory stays
// bounded whatever the input.
class GCodeParser {
public:
    static constexpr int maxLineLength = 64 * 1024;

    explicit GCodeParser(GCodePath& path);

    // Called with the stated layer count and with each layer comment.
    std::function<void(int)> onLayerCount;
    std::function<void(int)> onLayer;

    // One line without its line end (a trailing "\r" is allowed).
    void parseLine(const char* begin, const char* end);
    // Stores the layer range in the path.
    void finish();

    // Reads a whole file. Returns false when it cannot be opened (nothing
    // is parsed then). Stops early, with what was read so far, when stop
    // becomes true.
    bool parseFile(const QString& fileName, const std::atomic<bool>* stop = nullptr);

    long long lineCount() const { return lines; }

private:
    void parseBuffer(const char* begin, const char* end, const std::atomic<bool>* stop);
    void comment(const char* begin, const char* end);
    void move(const char* begin, const char* end, bool extrusion);
    void setPosition(const char* begin, const char* end);

    GCodePath& path;
    Vec<4, double> colour{1.0, 1.0, 1.0, 1.0};
    int type = GCodePoint3D::Travel;
    int layer = 0;
    int lowest = 0;
    int highest = 0;
    // Where the head is (X, Y, Z), and what G92 adds to the words of
    // absolute moves.
    double position[3] = {0, 0, 0};
    double offset[3] = {0, 0, 0};
    bool relative = false;
    long long lines = 0;
};

}  // namespace ZEL
