#include "CageTestSupport.h"
#include "ManagerTestSupport.h"
#include "ScriptedDesign.h"

#include "plugins/cagebox/core/CageReplay.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

using VH = QMesh::VertexHandle;
using HH = QMesh::HalfedgeHandle;
using EH = QMesh::EdgeHandle;
using FH = QMesh::FaceHandle;

// A cage of every kind of record: closed parts, a hole, faces of three to
// seven corners. Made with the full collection, so that it does not depend
// on what is compared against it.
QMesh scriptedCage()
{
    CageDesign d;
    d.node->cage->setCollectLocally(false);
    script(d);
    QMesh cage = *d.node->cage;
    cage.setCollectLocally(true);
    return cage;
}

// Applies a record to two cages, the first collecting its garbage locally,
// the second with OpenMesh's full collection and a full normal update.
struct TwoCages {
    explicit TwoCages(const QMesh& start) : local(start), full(start)
    {
        full.setCollectLocally(false);
    }

    void apply(const CageOperationRecord& r, const QList<CageSplitPoint>& points = {})
    {
        applyRecordToCage(local, r, points);
        applyRecordToCage(full, r, points);
        full.invalidateNormals();
        full.updateChangedNormals();
        local.updateChangedNormals();
    }

    QMesh local;
    QMesh full;
};

// Whether the two cages have the same elements and handles, without a walk
// (a cheap check after every record: a record applied to a broken cage may
// not end).
bool sameHandles(const QMesh& a, const QMesh& b)
{
    if (a.n_vertices() != b.n_vertices() || a.n_edges() != b.n_edges()
        || a.n_faces() != b.n_faces())
        return false;
    for (auto h : a.halfedges())
        if (a.next_halfedge_handle(h) != b.next_halfedge_handle(h)
            || a.prev_halfedge_handle(h) != b.prev_halfedge_handle(h)
            || a.to_vertex_handle(h) != b.to_vertex_handle(h)
            || a.face_handle(h) != b.face_handle(h))
            return false;
    for (auto v : a.vertices())
        if (a.halfedge_handle(v) != b.halfedge_handle(v))
            return false;
    for (auto f : a.faces())
        if (a.halfedge_handle(f) != b.halfedge_handle(f))
            return false;
    return true;
}

}  // namespace

// Long random designs of every kind of record that deletes, merges or
// splits, among extrusions, moves and smoothing, give the same cage record
// by record whether each step compacts only what it deleted or the whole
// cage: the same numbering, connectivity, flags and normals, so every later
// record lands on the same element.
TEST(NotedGarbage, LongMixedDesignsMatchTheFullCollection)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        TwoCages cages(scriptedCage());
        const QMesh& cage = cages.local;
        std::mt19937 random(seed);
        auto any = [&random](std::size_t n) {
            return static_cast<int>(std::uniform_int_distribution<std::size_t>(0, n - 1)(random));
        };
        int shrinking = 0;
        for (int step = 0; step < 900; ++step) {
            const std::size_t edgesBefore = cage.n_edges();
            const int faces = static_cast<int>(cage.n_faces());
            switch (step % 11) {
            case 0:
                cages.apply(makeRecord(3, 1, 1, any(faces), 0, 0, 0, 0.5));
                break;
            case 1:
                cages.apply(makeRecord(0, 0, 1, any(faces)));
                cages.apply(makeRecord(0, 1, 1, static_cast<int>(cage.n_faces()) - 1, 0, 0, 0.2));
                break;
            case 2:
                cages.apply(makeRecord(3, 1, 2, any(cage.n_edges()), 0, 0, 0, 0.3));
                break;
            case 3:
                cages.apply(makeRecord(1, 0, 4, any(cage.n_vertices()), 0.05, 0, 0.01));
                break;
            case 4:
                cages.apply(makeRecord(2, step % 2, 2, any(cage.n_edges()), 0, 0, 0, step % 4 < 2));
                break;
            case 5:
            case 9:
                cages.apply(makeRecord(5, step % 2, 2, any(cage.n_edges())));
                break;
            case 6: {
                const int f = any(faces);
                if (cage.valence(FH(f)) >= 4)
                    cages.apply(makeRecord(3, -1, 1, f, 0, 0, 0, 0.5),
                                {splitPointOn(cage, f, 0, false), splitPointOn(cage, f, 2, false)});
                else
                    cages.apply(makeRecord(3, 1, 1, f, 0, 0, 0, 0.4));
                break;
            }
            case 7:
                cages.apply(makeRecord(3, 1, 4, any(cage.n_vertices()), 0, 0, 0, 0.25));
                break;
            case 8:
                cages.apply(makeRecord(5, step % 2, 4, any(cage.n_vertices())));
                break;
            default:
                cages.apply(makeRecord(4, 0, 1, any(faces)));
                break;
            }
            if (cage.n_edges() < edgesBefore)
                ++shrinking;
            ASSERT_TRUE(sameHandles(cages.local, cages.full)) << "step " << step;
            if (step % 50 == 0) {
                SCOPED_TRACE(step);
                expectSameMesh(cages.local, cages.full);
                if (HasFailure())
                    return;
            }
        }
        expectSameMesh(cages.local, cages.full);
        // Merges and deletions did take elements away.
        EXPECT_GT(shrinking, 50);
    }
}

// Deletions made directly through the noting functions, in the places
// where the compaction's swaps are easy to get wrong, leave the mesh as
// OpenMesh's full collection does.
TEST(NotedGarbage, CornerCasesMatchTheFullCollection)
{
    const QMesh start = scriptedCage();
    const int nv = static_cast<int>(start.n_vertices());
    const int ne = static_cast<int>(start.n_edges());
    const int nf = static_cast<int>(start.n_faces());
    // The first collapsible half-edge from the given one on.
    auto collapsible = [](QMesh& m, int from) {
        for (int h = from; h < static_cast<int>(m.n_halfedges()); ++h)
            if (m.is_collapse_ok(HH(h)))
                return HH(h);
        return HH();
    };
    struct Case {
        const char* name;
        std::function<void(QMesh&)> deletions;
    };
    const std::vector<Case> cases {
        {"nothing deleted", [](QMesh&) {}},
        {"the last face", [nf](QMesh& m) { m.delete_face(FH(nf - 1), true); }},
        {"the first face", [](QMesh& m) { m.delete_face(FH(0), true); }},
        {"the last edge", [ne](QMesh& m) { m.delete_edge(EH(ne - 1), true); }},
        {"the first edge, its faces' loops taking moved edges",
         [](QMesh& m) { m.delete_edge(EH(0), false); }},
        {"the last faces, all at the end",
         [nf](QMesh& m) {
             for (int f = nf - 1; f >= nf - 4; --f)
                 m.delete_face(FH(f), true);
         }},
        {"faces spread over the mesh",
         [nf](QMesh& m) {
             for (int f : {0, nf / 3, nf / 2, nf - 2})
                 if (!m.status(FH(f)).deleted())
                     m.delete_face(FH(f), true);
         }},
        {"edges spread over the mesh, keeping their vertices",
         [ne](QMesh& m) {
             for (int e : {1, ne / 4, ne / 2, ne - 3})
                 if (!m.status(EH(e)).deleted())
                     m.delete_edge(EH(e), false);
         }},
        {"every face, vertices with them",
         [nf](QMesh& m) {
             for (int f = 0; f < nf; ++f)
                 m.delete_face(FH(f), true);
         }},
        {"a vertex with its faces", [](QMesh& m) { m.delete_vertex(VH(3), true); }},
        {"the last vertex with its faces, keeping lone corners",
         [nv](QMesh& m) { m.delete_vertex(VH(nv - 1), false); }},
        {"a collapse near the start", [&collapsible](QMesh& m) { m.collapse(collapsible(m, 0)); }},
        {"a collapse at the last vertex",
         [nv](QMesh& m) {
             for (auto h : m.voh_range(VH(nv - 1))) {
                 if (m.is_collapse_ok(h)) {
                     m.collapse(h);
                     return;
                 }
             }
         }},
        {"collapses and face deletions together",
         [&collapsible, nf](QMesh& m) {
             m.delete_face(FH(nf - 1), true);
             m.collapse(collapsible(m, 0));
             m.collapse(collapsible(m, static_cast<int>(m.n_halfedges()) / 2));
             m.delete_face(FH(2), false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMesh local = start;
        QMesh full = start;
        c.deletions(local);
        c.deletions(full);
        local.collectNotedGarbage();
        full.garbage_collection(true, true, true);
        expectSameMesh(local, full);
    }
    EXPECT_EQ(start.n_vertices(), static_cast<std::size_t>(nv));
}

// Faces added after a normal update and moved into the slot of a deleted
// face, and faces whose loops a collapse changed, get their normals on the
// next update as a full update gives them.
TEST(NotedGarbage, NormalsAfterALocalCollectionAreThoseOfAFullUpdate)
{
    const QMesh start = scriptedCage();
    const FH last(static_cast<int>(start.n_faces()) - 1);
    struct Case {
        const char* name;
        std::function<void(QMesh&)> change;
    };
    const std::vector<Case> cases {
        {"a new face moved into a low slot",
         [last](QMesh& m) {
             // A triangle over three corners of the last face, which goes
             // (the first two and one off their line): the collection moves
             // it into face 1's slot.
             std::vector<VH> corners;
             for (auto v : m.fv_range(last))
                 corners.push_back(v);
             m.delete_face(FH(1), false);
             m.delete_face(last, false);
             const Vec3 side = m.point(corners[1]) - m.point(corners[0]);
             std::size_t k = 2;
             while (k + 1 < corners.size()
                    && norm(cross(side, m.point(corners[k]) - m.point(corners[0]))) < 1e-6)
                 ++k;
             const FH added = m.add_face({corners[0], corners[1], corners[k]});
             ASSERT_EQ(added.idx(), static_cast<int>(m.n_faces()) - 1);
         }},
        {"a collapse",
         [](QMesh& m) {
             for (auto h : m.halfedges()) {
                 if (m.is_collapse_ok(h)) {
                     m.collapse(h);
                     return;
                 }
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QMesh local = start;
        local.updateNormalsAsOpenMesh();
        c.change(local);
        local.collectNotedGarbage();
        QMesh full = local;
        local.updateChangedNormals();
        full.invalidateNormals();
        full.updateChangedNormals();
        expectSameMesh(local, full);
    }
}
