// Writes the orientation cube's mesh as an ASCII STL file.
//
//   tarvo-cubegen <output.stl>     (without an argument: standard output)
//
// The program ships the result as data/Models/Cube/cube.stl.

#include "tools/cubegen/CubeStl.h"

#include <fstream>
#include <iostream>

int main(int argc, char** argv)
{
    const std::string text = ZEL::CubeGen::cubeStlText();
    if (argc < 2) {
        std::cout << text;
        return std::cout ? 0 : 1;
    }
    std::ofstream out(argv[1], std::ios::out | std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::cerr << "cannot write " << argv[1] << std::endl;
        return 1;
    }
    return 0;
}
