#pragma once

// Helpers of the parser tests: binary STL written byte by byte, reading
// through the mesh library itself, and comparisons of meshes and models.

#include "app/model/Model3D.h"
#include "common/OMesh.h"
#include "common/meshfile/OMeshColorCast.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace ParserTestSupport {

// Ends the test program with a message when the scope it guards has not
// left within a minute: for reads that would otherwise never return, so
// that the run fails at once and says why instead of waiting for the test
// runner's own limit.
class Watchdog {
public:
    explicit Watchdog(const char* reason) : reason(reason), thread([this] { watch(); }) {}
    ~Watchdog()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        wake.notify_all();
        thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock(mutex);
        if (!wake.wait_for(lock, std::chrono::minutes(1), [this] { return done; })) {
            std::fprintf(stderr, "Watchdog: did not return: %s\n", reason);
            std::fflush(stderr);
            std::_Exit(EXIT_FAILURE);
        }
    }

    const char* reason;
    std::mutex mutex;
    std::condition_variable wake;
    bool done = false;
    std::thread thread;
};

using Corner = std::array<float, 3>;
using Triangle = std::array<Corner, 3>;

// A binary STL file: 80-byte header (header text padded with zeros), the
// little-endian count, then per triangle a zero normal, the corners and two
// zero attribute bytes.
inline QByteArray binaryStl(const std::vector<Triangle>& triangles, const QByteArray& header = QByteArray(),
                            quint32 count = 0xffffffffu)
{
    QByteArray out = header.left(80);
    out.append(QByteArray(80 - out.size(), '\0'));
    const quint32 n = count == 0xffffffffu ? static_cast<quint32>(triangles.size()) : count;
    char word[4];
    qToLittleEndian<quint32>(n, word);
    out.append(word, 4);
    for (const Triangle& t : triangles) {
        out.append(QByteArray(12, '\0'));
        for (const Corner& c : t)
            for (float f : c) {
                quint32 bits;
                std::memcpy(&bits, &f, 4);
                qToLittleEndian<quint32>(bits, word);
                out.append(word, 4);
            }
        out.append(QByteArray(2, '\0'));
    }
    return out;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The mesh exactly as the library's own reader builds it.
inline bool readWithLibrary(const QString& path, ZEL::OMesh& mesh)
{
    OpenMesh::IO::Options options;
    return OpenMesh::IO::read_mesh(mesh, QFile::encodeName(path).toStdString(), options, true);
}

// Same vertices in the same order, same connectivity (halfedges, faces,
// outgoing halfedges) and the same status flags.
inline ::testing::AssertionResult sameMesh(const ZEL::OMesh& a, const ZEL::OMesh& b)
{
    using namespace OpenMesh;
    if (a.n_vertices() != b.n_vertices() || a.n_faces() != b.n_faces() || a.n_edges() != b.n_edges())
        return ::testing::AssertionFailure()
               << "counts differ: " << a.n_vertices() << "/" << a.n_faces() << "/" << a.n_edges() << " vs "
               << b.n_vertices() << "/" << b.n_faces() << "/" << b.n_edges();
    for (int i = 0; i < static_cast<int>(a.n_vertices()); ++i) {
        const VertexHandle v(i);
        if (!(a.point(v) == b.point(v)))
            return ::testing::AssertionFailure() << "vertex " << i << " differs";
        if (a.halfedge_handle(v) != b.halfedge_handle(v) || a.status(v).bits() != b.status(v).bits())
            return ::testing::AssertionFailure() << "vertex " << i << " links or flags differ";
    }
    for (int i = 0; i < static_cast<int>(a.n_halfedges()); ++i) {
        const HalfedgeHandle h(i);
        if (a.to_vertex_handle(h) != b.to_vertex_handle(h) || a.next_halfedge_handle(h) != b.next_halfedge_handle(h)
            || a.face_handle(h) != b.face_handle(h))
            return ::testing::AssertionFailure() << "halfedge " << i << " differs";
    }
    for (int i = 0; i < static_cast<int>(a.n_faces()); ++i) {
        const FaceHandle f(i);
        if (a.halfedge_handle(f) != b.halfedge_handle(f) || a.status(f).bits() != b.status(f).bits())
            return ::testing::AssertionFailure() << "face " << i << " differs";
    }
    for (int i = 0; i < static_cast<int>(a.n_edges()); ++i)
        if (a.status(EdgeHandle(i)).bits() != b.status(EdgeHandle(i)).bits())
            return ::testing::AssertionFailure() << "edge " << i << " flags differ";
    return ::testing::AssertionSuccess();
}

using WorldTriangle = std::array<ZEL::Vec3, 3>;

// The model's triangles in world coordinates.
inline std::vector<WorldTriangle> worldTriangles(const ZEL::Model3D& model)
{
    std::vector<WorldTriangle> out;
    const ZEL::OMesh& m = *model.getMesh();
    for (int f = 0; f < static_cast<int>(m.n_faces()); ++f) {
        const ZEL::Vec<3, int> c = m.faceVertexIndices(f);
        out.push_back({model.worldVertex(c.raw(0)), model.worldVertex(c.raw(1)), model.worldVertex(c.raw(2))});
    }
    return out;
}

inline bool near(const ZEL::Vec3& a, const ZEL::Vec3& b, double tolerance)
{
    return (a - b).length() <= tolerance;
}

// Both lists hold the same triangles (each with the same winding, starting
// at any corner), up to the tolerance.
inline ::testing::AssertionResult sameTriangles(std::vector<WorldTriangle> a, std::vector<WorldTriangle> b,
                                                double tolerance)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " triangles";
    for (const WorldTriangle& t : a) {
        auto match = std::find_if(b.begin(), b.end(), [&](const WorldTriangle& u) {
            for (int r = 0; r < 3; ++r)
                if (near(t[0], u[r], tolerance) && near(t[1], u[(r + 1) % 3], tolerance)
                    && near(t[2], u[(r + 2) % 3], tolerance))
                    return true;
            return false;
        });
        if (match == b.end()) {
            std::ostringstream s;
            s << "no match for triangle (" << t[0].x() << ", " << t[0].y() << ", " << t[0].z() << ") ...";
            return ::testing::AssertionFailure() << s.str();
        }
        b.erase(match);
    }
    return ::testing::AssertionSuccess();
}

}  // namespace ParserTestSupport
