#include "plugins/cagebox/core/CylinderCageGenerator.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/core/SphereCageGenerator.h"
#include "plugins/cagebox/core/Subdivision.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace ZEL;
using namespace ZEL::CageModeling;

// The subdivided surface, level by level, against fingerprints taken from
// the rebuild as first written: positions, the numbering of vertices and
// faces, the corners of every face in order, the next half-edge of every
// half-edge, and the flags passed on. Any change of layout or speed-up must
// keep all of them.

namespace {

struct Fingerprint {
    std::size_t vertices;
    std::size_t faces;
    double position;  // sum of every coordinate weighted by index
    std::uint64_t topology;  // face corners and half-edge links, in order
    std::uint64_t flags;  // vertex and edge flags, in order
};

struct Mixer {
    std::uint64_t h = 1469598103934665603ull;
    void operator()(std::int64_t v)
    {
        h ^= static_cast<std::uint64_t>(v);
        h *= 1099511628211ull;
    }
};

Fingerprint fingerprintOf(const QMesh& mesh)
{
    Fingerprint f {mesh.n_vertices(), mesh.n_faces(), 0.0, 0, 0};
    for (auto v : mesh.vertices()) {
        const Vec3& p = mesh.point(v);
        const double w = 1.0 + v.idx() % 17;
        f.position += w * (p[0] + 2.0 * p[1] + 3.0 * p[2]);
    }
    Mixer topology;
    for (auto fh : mesh.faces()) {
        topology(-1);
        for (auto fv : mesh.fv_range(fh))
            topology(fv.idx());
    }
    for (auto h : mesh.halfedges()) {
        topology(mesh.to_vertex_handle(h).idx());
        topology(mesh.next_halfedge_handle(h).idx());
        topology(mesh.face_handle(h).idx());
    }
    for (auto v : mesh.vertices())
        topology(mesh.halfedge_handle(v).idx());
    f.topology = topology.h;
    Mixer flags;
    for (auto v : mesh.vertices())
        flags(mesh.vertexSmooth(v.idx()));
    for (auto h : mesh.halfedges())
        flags(mesh.edgeSmooth(h.idx()));
    for (auto fh : mesh.faces())
        flags(mesh.faceSmooth(fh.idx()));
    f.flags = flags.h;
    return f;
}

// The cylinder (sharp rims) with a pinned corner, a corner with three
// sharp edges and one moved off the box.
QMesh creasedCage()
{
    QMesh mesh;
    CylinderCageGenerator().generate(&mesh);
    mesh.setVertexSmooth(0, 0);
    mesh.set_point(QMesh::VertexHandle(3), Vec3(0.7, -0.6, 0.9));
    for (auto h : mesh.voh_range(QMesh::VertexHandle(5)))
        mesh.setEdgeSmooth(h.idx(), 0);
    return mesh;
}

// The sphere cage with its top deleted: an open boundary.
QMesh openCage()
{
    QMesh mesh;
    SphereCageGenerator().generate(&mesh);
    mesh.delete_face(QMesh::FaceHandle(0), false);
    mesh.garbage_collection();
    return mesh;
}

struct Case {
    const char* name;
    QMesh (*cage)();
    int levels;
    Fingerprint expected;
};

}  // namespace

TEST(CageSubdivision, SurfaceMatchesTheRecordedOneAtEveryLevel)
{
    const Case cases[] = {
        {"creased 1",
         creasedCage,
         1,
         {26, 24, -48.049999999999997, 16707132026645014589ull, 1583042456189131288ull}},
        {"creased 2",
         creasedCage,
         2,
         {98, 96, -31.803906249999997, 7499643161124128817ull, 1015277883193005596ull}},
        {"creased 4",
         creasedCage,
         4,
         {1538, 1536, 121.30063171386661, 12103761194916293575ull, 11018829288338157428ull}},
        {"open 1",
         openCage,
         1,
         {25, 20, -5.9444444444444455, 1833684641301696764ull, 5581117197384008226ull}},
        {"open 3",
         openCage,
         3,
         {337, 320, -2.9857976466049605, 16054758013269314237ull, 2984539680117288630ull}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In place, into another cage-like mesh, into a surface that
        // keeps geometry only (as the dialog's).
        for (int into = 0; into < 3; ++into) {
            SCOPED_TRACE(into == 0   ? "in place"
                         : into == 1 ? "into another mesh"
                                     : "into a surface");
            const QMesh cage = c.cage();
            QMesh surface;
            if (into == 2) {
                surface.keepGeometryOnly();
                Subdivision().subdivideInto(cage, surface, c.levels);
                EXPECT_FALSE(surface.has_face_status() || surface.has_halfedge_status()
                             || surface.has_face_normals());
            } else if (into == 1) {
                surface = c.cage();  // whatever it held goes
                Subdivision().subdivideInto(cage, surface, c.levels);
            } else {
                surface = cage;
                Subdivision().subdivide(&surface, c.levels);
            }
            const Fingerprint f = fingerprintOf(surface);
            EXPECT_EQ(f.vertices, c.expected.vertices);
            EXPECT_EQ(f.faces, c.expected.faces);
            EXPECT_NEAR(f.position, c.expected.position,
                        1e-9 * std::max(1.0, std::fabs(c.expected.position)));
            EXPECT_EQ(f.topology, c.expected.topology);
            EXPECT_EQ(f.flags, c.expected.flags);
        }
    }
}
