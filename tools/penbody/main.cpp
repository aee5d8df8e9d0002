// Writes the pen body of the lettering plug-in as a binary STL file.
//
//   tarvo-penbody <output.stl>
//
// The build runs it to make plugins/Trelsim/PersonalPen/pen_body.stl in the
// application folder.

#include "tools/penbody/PenBodyMesh.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: tarvo-penbody <output.stl>" << std::endl;
        return 2;
    }
    const auto bytes = ZEL::PenBody::binaryStl(ZEL::PenBody::penBodyTriangles());
    std::ofstream out(argv[1], std::ios::out | std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[1] << std::endl;
        return 1;
    }
    return 0;
}
