// Writes the basic shapes the program builds in code as binary STL files
// into <folder>: 0.stl (cube), 1.stl (cylinder) and 10.stl (paraboloid),
// with the program's own generators and arguments.
//
//   tarvo-basicshapes <folder>

#include "common/BasicShapes.h"
#include "common/meshfile/OMeshColorCast.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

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
        if (!OpenMesh::IO::write_mesh(*mesh, path, OpenMesh::IO::Options::Binary)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
