#pragma once

// Binary STL files for the mesh benches: the triangles of a closed torus in
// order, or the same triangles shuffled (as many exporters write them),
// which defeats any locality of the vertex welding.

#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace TorusStl {

// A closed torus of 2 * a * b triangles, the way a slicer-bound scan or CAD
// export looks: every vertex shared by six triangles.
inline std::vector<char> torus(int a, int b)
{
    std::vector<float> points(static_cast<std::size_t>(a) * b * 3);
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            const double u = 2 * M_PI * i / a, v = 2 * M_PI * j / b;
            float* p = &points[(static_cast<std::size_t>(i) * b + j) * 3];
            p[0] = static_cast<float>((40 + 10 * std::cos(v)) * std::cos(u));
            p[1] = static_cast<float>((40 + 10 * std::cos(v)) * std::sin(u));
            p[2] = static_cast<float>(10 * std::sin(v));
        }
    auto put32 = [](char* at, quint32 value) {
        const quint32 le = qToLittleEndian(value);
        std::memcpy(at, &le, 4);
    };
    const quint32 n = static_cast<quint32>(2 * a * b);
    std::vector<char> out(84 + 50 * static_cast<std::size_t>(n), '\0');
    put32(out.data() + 80, n);
    char* record = out.data() + 84;
    auto corner = [&](char*& at, int i, int j) {
        const float* p = &points[(static_cast<std::size_t>(i % a) * b + j % b) * 3];
        for (int k = 0; k < 3; ++k) {
            quint32 bits;
            std::memcpy(&bits, p + k, 4);
            put32(at, bits);
            at += 4;
        }
    };
    for (int i = 0; i < a; ++i)
        for (int j = 0; j < b; ++j) {
            char* at = record + 12;
            corner(at, i, j), corner(at, i + 1, j), corner(at, i + 1, j + 1);
            record += 50;
            at = record + 12;
            corner(at, i, j), corner(at, i + 1, j + 1), corner(at, i, j + 1);
            record += 50;
        }
    return out;
}

// The records of an STL file in a fixed random order.
inline void shuffleRecords(std::vector<char>& stl)
{
    const std::size_t n = (stl.size() - 84) / 50;
    std::vector<std::size_t> order(n);
    for (std::size_t i = 0; i < n; ++i)
        order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937_64(20261213));
    std::vector<char> out(stl.begin(), stl.begin() + 84);
    out.resize(stl.size());
    for (std::size_t i = 0; i < n; ++i)
        std::memcpy(out.data() + 84 + 50 * i, stl.data() + 84 + 50 * order[i], 50);
    stl.swap(out);
}

// A torus of about the given number of triangles (exactly, for multiples
// of 400 below a million and of 1000 from there on).
inline std::vector<char> file(int triangles, bool shuffled)
{
    const int b = triangles >= 1000000 ? 500 : 200;
    const int a = triangles / (2 * b);
    std::vector<char> bytes = torus(a, b);
    if (shuffled)
        shuffleRecords(bytes);
    return bytes;
}

// True when all bytes were written.
inline bool write(const QString& path, const std::vector<char>& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
           && f.write(bytes.data(), static_cast<qint64>(bytes.size()))
                  == static_cast<qint64>(bytes.size())
           && f.flush();
}

// The benches' "--make FILE TRIANGLES [shuffled]" command: writes the torus
// file and gives the exit status (0 written, 1 not); -1 when the arguments
// are no such command.
inline int makeFromArguments(int argc, char** argv)
{
    if (argc < 4 || std::strcmp(argv[1], "--make") != 0)
        return -1;
    const bool shuffled = argc >= 5 && std::strcmp(argv[4], "shuffled") == 0;
    return write(QString::fromLocal8Bit(argv[2]), file(std::atoi(argv[3]), shuffled)) ? 0 : 1;
}

}  // namespace TorusStl
