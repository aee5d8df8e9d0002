#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QString>

#include <cstddef>

namespace ZEL {

class OMesh;

// Checks PLY and OM files before the mesh library reads them (OFF files
// are checked by OffReader as it reads them; plausibleOff() asks it). The
// library trusts the counts in a file: it reserves memory for the element
// counts of a header and reads as many list entries as a face announces,
// also past the end of the data. So a short or hostile file can make it
// allocate gigabytes or loop for a very long time.
//
// A file passes when every count it holds is backed by data: the elements
// up to the faces are all present and complete (walked in the order and
// with the value syntax the library reads them), every list count is
// matched by its entries, and the library would not lose its place in the
// data. Files the library cannot read for other reasons may still pass; the
// library refuses those itself. Other formats always pass.
//
// OBJ and ASCII STL carry no counts, but their readers index with the
// numbers of a face line and keep the last good value where a number cannot
// be read: those files pass only when every face names vertices that exist
// and every coordinate is a finite number written in full. Numbers are
// judged as the library's stream reads them, in the "C" locale whatever
// the program's own (see TextNumbers).
class MeshFileCheck {
public:
    // suffix is lower-case without the dot ("off", "ply", "om", ...).
    static bool plausible(const QString& suffix, const char* data, std::size_t size);

    static bool plausibleOff(const char* data, std::size_t size);
    static bool plausiblePly(const char* data, std::size_t size);
    static bool plausibleOm(const char* data, std::size_t size);
    static bool plausibleObj(const char* data, std::size_t size);

    // The same checks with the reason of a refusal: NotFinite for a NaN or
    // infinite coordinate, Damaged for anything else, None when the file
    // passes.
    static ReadProblem::Kind checkObj(const char* data, std::size_t size);
    // ASCII STL: every triangle ("outer loop") followed by three vertex
    // lines of three finite numbers each, and "endsolid" after the last
    // triangle, so that a file cut short is not taken for a smaller model.
    static ReadProblem::Kind checkAsciiStl(const char* data, std::size_t size);

    // True when an OFF file without the colour keyword has face lines with
    // more values than corners: per-face colours that the library would
    // read as the start of the next face.
    static bool hasOffFaceColours(const char* data, std::size_t size);

    // True when the connectivity a file set directly (OM files hold it
    // explicitly) is sound: every index inside the mesh, next links a
    // permutation that runs from vertex to vertex within one face, every
    // face at least a triangle, every vertex's halfedge leaving it.
    static bool soundConnectivity(const OMesh& mesh);
};

}  // namespace ZEL
