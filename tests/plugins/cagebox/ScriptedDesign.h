#pragma once

#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include "plugins/cagebox/core/CageLoop.h"
#include "plugins/cagebox/core/MergeCage.h"

#include <gtest/gtest.h>

#include <cstring>

// A design that uses every kind of record, and the comparison of two cages
// element by element.

// Appends a record to the design and applies it to the cage, as an
// operation does when it commits.
inline void push(CageDesign& d, const ZEL::CageModeling::CageOperationRecord& r,
                 const QList<ZEL::CageModeling::CageSplitPoint>& points = {})
{
    d.manager.addRecord(r);
    if (!points.isEmpty())
        d.manager.setSplitPoints(points);
    const int unfit = d.manager.unfitRecords;
    d.manager.rebuildToStep(d.manager.historySize(), false);
    EXPECT_EQ(d.manager.unfitRecords, unfit) << "record " << d.manager.historySize() - 1;
}

// The first edge whose merge succeeds.
inline int mergeableEdge(const ZEL::QMesh& cage)
{
    for (auto e : cage.edges()) {
        ZEL::QMesh copy = cage;
        if (ZEL::CageModeling::MergeCage().mergeEdge(&copy, e.idx(), true))
            return e.idx();
    }
    return -1;
}

inline void expectSameCage(const ZEL::QMesh& a, const ZEL::QMesh& b)
{
    ASSERT_EQ(a.n_vertices(), b.n_vertices());
    ASSERT_EQ(a.n_faces(), b.n_faces());
    ASSERT_EQ(a.n_edges(), b.n_edges());
    for (auto v : a.vertices()) {
        EXPECT_VEC_NEAR(a.point(v), b.point(v), 1e-6);
        EXPECT_EQ(a.vertexSmooth(v.idx()), b.vertexSmooth(v.idx()));
    }
    for (auto f : a.faces())
        EXPECT_EQ(ZEL::CageModeling::faceLoop(a, f.idx()).corners,
                  ZEL::CageModeling::faceLoop(b, f.idx()).corners);
    for (auto h : a.halfedges())
        EXPECT_EQ(a.edgeSmooth(h.idx()), b.edgeSmooth(h.idx()));
}

// Every element, handle, status bit and property value of two meshes
// alike, face normals bit for bit.
inline void expectSameMesh(const ZEL::QMesh& a, const ZEL::QMesh& b)
{
    ASSERT_EQ(a.n_vertices(), b.n_vertices());
    ASSERT_EQ(a.n_faces(), b.n_faces());
    ASSERT_EQ(a.n_halfedges(), b.n_halfedges());
    for (auto h : a.halfedges()) {
        EXPECT_EQ(a.next_halfedge_handle(h), b.next_halfedge_handle(h)) << "half-edge " << h.idx();
        EXPECT_EQ(a.prev_halfedge_handle(h), b.prev_halfedge_handle(h)) << "half-edge " << h.idx();
        EXPECT_EQ(a.to_vertex_handle(h), b.to_vertex_handle(h)) << "half-edge " << h.idx();
        EXPECT_EQ(a.face_handle(h), b.face_handle(h)) << "half-edge " << h.idx();
        EXPECT_EQ(a.edgeAssoc(h.idx()), b.edgeAssoc(h.idx()));
        EXPECT_EQ(a.status(h).bits(), b.status(h).bits());
    }
    for (auto e : a.edges())
        EXPECT_EQ(a.status(e).bits(), b.status(e).bits());
    for (auto v : a.vertices()) {
        EXPECT_EQ(a.halfedge_handle(v), b.halfedge_handle(v)) << "vertex " << v.idx();
        EXPECT_EQ(std::memcmp(&a.point(v), &b.point(v), sizeof(ZEL::QMesh::Point)), 0);
        EXPECT_EQ(a.vertexAssoc(v.idx()), b.vertexAssoc(v.idx()));
        EXPECT_EQ(a.status(v).bits(), b.status(v).bits());
    }
    for (auto f : a.faces()) {
        EXPECT_EQ(a.halfedge_handle(f), b.halfedge_handle(f)) << "face " << f.idx();
        EXPECT_EQ(a.faceSmooth(f.idx()), b.faceSmooth(f.idx()));
        EXPECT_EQ(a.faceAssoc(f.idx()), b.faceAssoc(f.idx()));
        EXPECT_EQ(a.status(f).bits(), b.status(f).bits());
        EXPECT_EQ(std::memcmp(&a.normal(f), &b.normal(f), sizeof(ZEL::QMesh::Normal)), 0)
            << "face " << f.idx();
    }
    // The loops last: walking them on meshes whose handles differ may not end.
    if (!::testing::Test::HasFailure())
        expectSameCage(a, b);
}

// Every kind of record, each on the cage the ones before it made.
inline void script(CageDesign& d)
{
    ZEL::QMesh& cage = *d.node->cage;
    push(d, makeRecord(0, 0, 1, 0));
    push(d, makeRecord(0, 1, 1, 9, 0, 0, 0.5));
    push(d, makeRecord(3, 1, 1, 9, 0, 0, 0, 0.5));  // inset the top
    push(d, makeRecord(1, 0, 4, 15, 0, 0, 0.125));  // raise an inner corner
    push(d, makeRecord(3, 1, 2, edgeBetween(cage, 1, 2), 0, 0, 0, 0.25));
    push(d, makeRecord(3, -1, 1, 3, 0, 0, 0, 0.5),
         {splitPointOn(cage, 3, 0, false), splitPointOn(cage, 3, 2, false)});
    push(d, makeRecord(3, 1, 4, 4, 0, 0, 0, 0.5));  // a bottom corner
    push(d, makeRecord(2, 1, 2, 3, 0, 0, 0, 0));  // a sharp edge, smart
    push(d, makeRecord(2, 0, 4, 6, 0, 0, 0, 0));  // a pinned vertex
    push(d, makeRecord(2, 0, 1, 2, 0, 0, 0, 0));  // a sharp face
    push(d, makeRecord(4, 0, 1, 1));
    push(d, makeRecord(5, 1, 2, mergeableEdge(cage)));
    // A cut, its edge merged away, then one of its ends.
    push(d, makeRecord(3, -1, 1, 0, 0, 0, 0, 0.5),
         {splitPointOn(cage, 0, 0, false), splitPointOn(cage, 0, 2, false)});
    const int n = static_cast<int>(cage.n_vertices());
    push(d, makeRecord(5, 0, 2, edgeBetween(cage, n - 2, n - 1)));
    const std::size_t before = cage.n_vertices();
    push(d, makeRecord(5, 1, 4, n - 1));
    EXPECT_LT(cage.n_vertices(), before);
}
