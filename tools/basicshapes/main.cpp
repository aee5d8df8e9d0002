// Writes the basic shapes the program builds in code as binary STL files
// into <folder>: 0.stl (cube), 1.stl (cylinder) and 10.stl (paraboloid),
// with the program's own generators and arguments.
//
//   tarvo-basicshapes <folder>

#include "common/BasicShapes.h"
#include "common/meshfile/OMeshColorCast.h"
#include "common/meshfile/QuietOpenMeshLog.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QFileInfo>
#include <QString>

#include <cstdio>
#include <functional>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-basicshapes <folder>\n");
        return 2;
    }
    using ZEL::BasicShapes;
    // The writer reports every file it writes on the terminal, which would
    // fill every build's output; a failed write is still told below (and
    // the library's own errors are not held back).
    const ZEL::QuietOpenMeshLog quiet;
    const struct {
        const char* file;
        std::function<std::shared_ptr<ZEL::OMesh>()> make;
    } shapes[] = {
        {"0.stl", [] { return BasicShapes::cube(1); }},
        {"1.stl", [] { return BasicShapes::cylinder(64, 1, 10.0); }},
        {"10.stl", [] { return BasicShapes::paraboloid(64, 20); }},
    };
    for (const auto& shape : shapes) {
        const std::string path = std::string(argv[1]) + "/" + shape.file;
        const std::shared_ptr<ZEL::OMesh> mesh = shape.make();
        // The library can report success for a file it could not open, so
        // the file on the disk is measured too: a binary STL file is an
        // 84-byte head and 50 bytes a triangle.
        const qint64 size = 84 + 50 * static_cast<qint64>(mesh->n_faces());
        if (!OpenMesh::IO::write_mesh(*mesh, path, OpenMesh::IO::Options::Binary)
            || QFileInfo(QString::fromStdString(path)).size() != size) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
