#pragma once

#include "common/meshfile/ReadProblem.h"

#include <cstddef>

namespace ZEL {

class OMesh;

// Reads an OFF file held in memory in one pass: the bytes are checked as
// they are parsed, and nothing is read from the file again.
//
// The result is exactly the mesh the mesh library's OFF reader builds with
// default options (the same vertices in the same order, the same
// connectivity and marks; faces with more than three corners kept as
// polygons), for every header it reads: [ST][C][N]OFF, text or BINARY.
// Normals, colours and texture coordinates are read past, as the library
// does when they are not asked for. Headers the library refuses ("4OFF",
// "nOFF", anything else) are Damaged.
//
// A file is taken only when every count it holds is backed by data, walked
// with the value syntax the library's stream reads take in full (see
// TextNumbers): the vertices all present, every face's corners present.
// Comments are not part of the format the library reads: they make a file
// Damaged. So does any value a stream read would stop at.
class OffReader {
public:
    // Reads data into mesh, which must be empty. None when read (the mesh
    // may hold no face); Damaged as above; FaceColours for a file without
    // the colour keyword whose faces carry colours (the library would read
    // them as the next faces); TooLarge when memory runs out. The mesh is
    // left empty unless None.
    static ReadProblem::Kind read(const char* data, std::size_t size, OMesh& mesh);

    // True when read() would take the file, or the library would refuse its
    // header by itself; nothing is built.
    static bool plausible(const char* data, std::size_t size);
};

}  // namespace ZEL
