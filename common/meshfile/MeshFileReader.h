#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QString>

#include <cstddef>

namespace ZEL {

class OMesh;

// Reads a mesh file (STL, OBJ, PLY, OFF, OM; "omw" as OM) into a mesh with
// every check the program applies: binary STL by StlReader, OFF by
// OffReader, everything else, and STL that StlReader leaves to it, by the
// mesh library, after MeshFileCheck has found the file's counts backed by
// data. Only regular files are read (see FileBytes), each once: checks and
// reading work on the same bytes, so a file changed or swapped meanwhile
// cannot slip past the checks. OBJ material libraries are not opened.
// Faces with more than three corners are split into triangles right after
// reading.
class MeshFileReader {
public:
    // Reads the file into mesh (cleared first). False, and an empty mesh,
    // when it cannot be read, holds no face or a coordinate that is not
    // finite; problem, when set, receives why (None on success).
    static bool read(const QString& path, OMesh& mesh, ReadProblem::Kind* problem = nullptr);

    // True when some face of mesh has more than three corners.
    static bool hasPolygons(const OMesh& mesh);

    // The most bytes a mesh file may have: a file larger than this is
    // refused as TooLarge on its size, before a byte of it is read. Reading
    // costs several times a file's size at worst (the bytes, the copies the
    // mesh library's stream reader makes, the mesh), so the budget is a
    // 32nd of the machine's memory, and never below 256 MiB.
    static std::size_t byteBudget();
    // For tests: replaces the budget; 0 restores the one tied to memory.
    static void setByteBudget(std::size_t bytes);

    // For tests: called with the path once a file's bytes are in memory,
    // before they are checked and read (null, the default, for none). Every
    // format but streamed binary STL is read from those bytes alone.
    static void setBytesTakenHook(void (*hook)(const QString& path));
};

}  // namespace ZEL
