#pragma once

#include "common/meshfile/FileBytes.h"
#include "common/meshfile/MeshFileReader.h"
#include "common/meshfile/StlReader.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QString>

#include <sstream>
#include <string>

namespace ZEL {

// STL files the program makes or ships itself (the view cube, a pen's
// body, the model handed to the support generator), read by the mesh
// library into a mesh of the library's own types, in file order. Only a
// regular file within the mesh byte budget is read (see FileBytes), so a
// pipe or a device in its place is refused without waiting on it; binary
// is told from ASCII as StlReader tells it. No other check is made: files
// from outside go through MeshFileReader.
namespace LibraryStl {

// Reads path into mesh; false when it could not be read.
template <typename Mesh>
bool read(const QString& path, Mesh& mesh)
{
    const FileBytes file(path, MeshFileReader::byteBudget());
    if (!file.isOpen())
        return false;
    OpenMesh::IO::Options options;
    if (StlReader::hasExactSize(file.data(), file.size()))
        options += OpenMesh::IO::Options::Binary;
    std::istringstream in(std::string(file.chars(), file.size()));
    return OpenMesh::IO::read_mesh(mesh, in, ".stl", options, true);
}

}  // namespace LibraryStl
}  // namespace ZEL
