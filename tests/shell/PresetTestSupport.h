#pragma once

// Helpers for the design side bar's tests: the build's application folder
// with the shipped shape library, and a reader for binary STL files.

#include "support/TestPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <array>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

namespace preset_test {

// The build's application folder (beside the tests' folder), where the
// build copies data/Models.
inline QString programDir()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
}

// The shape library as checked in.
inline QString sourceLibrary()
{
    return QDir::cleanPath(TestPaths::dataDir() + QStringLiteral("/../../resources/data/Models"));
}

using Tri = std::array<std::array<float, 3>, 3>;

// Triangles of a binary STL file; false when the file is not a well-formed
// binary STL (size must match the triangle count).
inline bool readBinaryStl(const QString& path, std::vector<Tri>& out)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    if (data.size() < 84)
        return false;
    const quint32 count = qFromLittleEndian<quint32>(data.constData() + 80);
    if (quint64(data.size()) != 84 + 50ull * count)
        return false;
    out.resize(count);
    for (quint32 i = 0; i < count; ++i) {
        const char* rec = data.constData() + 84 + 50 * i + 12;
        for (int v = 0; v < 3; ++v)
            for (int c = 0; c < 3; ++c) {
                const quint32 bits = qFromLittleEndian<quint32>(rec + 4 * (3 * v + c));
                std::memcpy(&out[i][v][c], &bits, 4);
            }
    }
    return true;
}

// True when every edge (corners matched by exact coordinates) is used once
// in each direction as often as in the other: closed and consistently
// oriented shells.
inline bool isClosedSurface(const std::vector<Tri>& tris)
{
    using Key = std::tuple<float, float, float>;
    std::map<Key, int> ids;
    auto id = [&](const std::array<float, 3>& p) {
        return ids.emplace(Key{p[0], p[1], p[2]}, int(ids.size())).first->second;
    };
    std::map<std::pair<int, int>, int> edges;
    for (const Tri& t : tris) {
        const int v[3] = {id(t[0]), id(t[1]), id(t[2])};
        if (v[0] == v[1] || v[1] == v[2] || v[0] == v[2])
            return false;
        for (int i = 0; i < 3; ++i)
            ++edges[{v[i], v[(i + 1) % 3]}];
    }
    for (const auto& [e, n] : edges) {
        const auto back = edges.find({e.second, e.first});
        if (back == edges.end() || back->second != n)
            return false;
    }
    return !tris.empty();
}

// Number of corners whose triangles form more than one fan: shells that
// touch in a point, which mesh libraries split apart on reading.
inline int pinchedCorners(const std::vector<Tri>& tris)
{
    using Key = std::tuple<float, float, float>;
    std::map<Key, int> ids;
    auto id = [&](const std::array<float, 3>& p) {
        return ids.emplace(Key{p[0], p[1], p[2]}, int(ids.size())).first->second;
    };
    // The link of each corner: for every triangle at it, the edge opposite.
    std::map<int, std::map<int, int>> link;
    for (const Tri& t : tris) {
        const int v[3] = {id(t[0]), id(t[1]), id(t[2])};
        for (int i = 0; i < 3; ++i)
            link[v[i]][v[(i + 1) % 3]] = v[(i + 2) % 3];
    }
    int pinched = 0;
    for (auto& entry : link) {
        const std::map<int, int>& next = entry.second;
        const int start = next.begin()->first;
        int at = start;
        size_t steps = 0;
        do {
            const auto it = next.find(at);
            if (it == next.end())
                break;
            at = it->second;
            ++steps;
        } while (at != start && steps <= next.size());
        if (steps != next.size())
            ++pinched;
    }
    return pinched;
}

// Six times the enclosed volume; positive for outward-facing shells.
inline double signedVolume6(const std::vector<Tri>& tris)
{
    double v = 0;
    for (const Tri& t : tris) {
        const auto& a = t[0];
        const auto& b = t[1];
        const auto& c = t[2];
        v += double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
             double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
             double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0]);
    }
    return v;
}

}  // namespace preset_test
