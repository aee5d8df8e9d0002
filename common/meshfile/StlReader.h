#pragma once

#include "common/OMesh.h"

#include <cstddef>
#include <cstdint>

namespace ZEL {

class RegularFile;

// Fast reader of binary STL held in memory: an 80-byte header, a
// little-endian uint32 triangle count n, then n records of 50 bytes (normal,
// three corners as float triples, two attribute bytes).
//
// It builds exactly the mesh that the mesh library's own STL reader builds
// with default options, only several times faster: corners with equal
// coordinates (+0 and -0 counting as equal) become one vertex, vertices are
// numbered in the order of their first appearance, triangles with two equal
// corners are skipped, and a triangle the mesh cannot take as it is (a
// complex edge or vertex) gets three vertices of its own, marked
// non-manifold together with its edges and itself. Record normals and
// attribute bytes are ignored.
//
// Coordinates that the library's tolerant comparison would treat
// differently from exact equality (non-zero values below 2^-99, about
// 1.6e-30, in magnitude) are not handled here: read() then reports
// Unsupported and leaves the mesh untouched, so the caller can hand the
// file to the library. A NaN or infinite coordinate gives NotFinite: no
// reader can make a model of it.
class StlReader {
public:
    enum Result {
        Read,         // the mesh holds the file's triangles
        Unsupported,  // valid layout, but values the library must weld
        NotFinite,    // a coordinate is NaN or infinite
        Damaged       // the data does not hold the triangles it announces
    };

    static constexpr std::size_t HeaderSize = 84;
    static constexpr std::size_t RecordSize = 50;

    // The triangle count of the header; 0 when size is below HeaderSize.
    static std::uint32_t triangleCount(const unsigned char* data, std::size_t size);

    // True when size is exactly HeaderSize + n * RecordSize for the count n
    // of the header: the file is binary STL and nothing else.
    static bool hasExactSize(const unsigned char* data, std::size_t size);

    // True when the data holds at least n > 0 complete records (trailing
    // bytes allowed).
    static bool holdsTriangles(const unsigned char* data, std::size_t size);

    // Reads the binary STL in data into mesh, which must be empty.
    static Result read(const unsigned char* data, std::size_t size, OMesh& mesh);

    // Reads the binary STL of a file that is exactly as large as the
    // records its header announces, from its start, a chunk at a time: the
    // whole file is never in memory at once. Damaged when it is not that
    // large, or turns out shorter (shortened meanwhile).
    static Result read(RegularFile& file, OMesh& mesh);
};

}  // namespace ZEL
