#pragma once

#include "app/print/GCodePath.h"

#include <QString>

#include <atomic>
#include <functional>

namespace ZEL {

// Reads G-code text into a tool path, line by line.
//
// Comments: ";TYPE:SKIRT", ";TYPE:SUPPORT", ";TYPE:WALL-INNER",
// ";TYPE:WALL-OUTER" and ";TYPE:FILL" set the type (and so the colour) of
// the following extrusions until the next type comment; ";LAYER:n" sets the
// layer (and widens the path's layer range); ";Layer count: n" and
// ";LAYER_COUNT:n" state the file's layer count.
//
// Moves: only the command words G0, G00, G1 and G01. X and Y are modal (a
// word missing from a move keeps the last value) as is Z; a move records a
// point when its last X or Y word converted. G1 moves take the current
// type, G0 moves are travel. Text after ";" is a comment.
//
// Points are where the head goes: G91 makes the X, Y and Z words of later
// moves distances from the current position, G90 (the state at the start)
// makes them positions again, and G92 gives the current position new
// coordinates for the absolute moves that follow (the head does not move).
//
// A G1 move that feeds no filament is travel: one whose E word does not
// advance the extruder (a retraction, or a move that only wipes). E is a
// distance after G91 or M83 (until G90 without M83 in force, or M82) and a
// position otherwise; G92 E gives the extruder a new position. A G1 move
// without an E word takes the current type, as before.
//
// Numbers that do not convert, are out of range or not finite are skipped.
// Lines longer than maxLineLength are ignored whole, so memory stays
// bounded whatever the input. When the path refuses a point (its budget is
// reached, see GCodePath) the parse ends there: the path holds the moves up
// to that point and the layer range they lie in.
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

    // Reads a whole regular file, no more than the size it has when
    // opened. Returns false when it cannot be opened or is not a regular
    // file (a pipe or a device): nothing is parsed then. Stops early, with
    // what was read so far, when stop becomes true.
    bool parseFile(const QString& fileName, const std::atomic<bool>* stop = nullptr);

    // Whether the path refused a point, which ended the parse.
    bool pathFull() const { return full; }

    long long lineCount() const { return lines; }

private:
    void comment(const char* begin, const char* end);
    void move(const char* begin, const char* end, bool extrusion);
    void setPosition(const char* begin, const char* end);
    void machineCommand(const char* begin, const char* end);

    GCodePath& path;
    int type = GCodePoint3D::Travel;
    int layer = 0;
    int lowest = 0;
    int highest = 0;
    // Where the head is (X, Y, Z), and what G92 adds to the words of
    // absolute moves.
    double position[3] = {0, 0, 0};
    double offset[3] = {0, 0, 0};
    bool relative = false;
    // The extruder: its position as the file states it, and whether M83
    // made E a distance whatever G90 says.
    double extruder = 0;
    bool extruderRelative = false;
    bool full = false;
    long long lines = 0;
};

}  // namespace ZEL
