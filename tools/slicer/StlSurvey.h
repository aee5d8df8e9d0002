#pragma once

#include <cstdint>
#include <string>

namespace ZEL::Slicer {

// What the adapter needs to know of an input mesh before the engine sees
// it: that it is STL the engine can read whole, and how big it is.
struct StlSurvey {
    std::uint64_t triangles = 0;
    double width = 0;  // the extent along x
    double depth = 0;  // the extent along y
    double minZ = 0;
    double maxZ = 0;

    double height() const { return maxZ - minZ; }

    // Reads the file. A file whose size is exactly that of the binary
    // records its header announces is binary; a file starting with "solid"
    // is read as text (and as binary when no facet is found in it but it
    // holds every record it announces); any other file must hold every
    // record it announces. Returns false, with error saying why in one
    // line, for an unreadable file, a binary header that states more
    // triangles than the file holds, no triangle at all, or a coordinate
    // that is not a finite number.
    bool read(const std::string& path, std::string& error);
};

}  // namespace ZEL::Slicer
