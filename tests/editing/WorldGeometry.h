#pragma once

// A model's vertices and enclosed volume in world coordinates, for the
// editing tests that check what an operation did to a model.

#include "app/model/Model3D.h"
#include "common/Vec.h"

#include <gtest/gtest.h>

#include <vector>

namespace world_geometry {

// Every vertex of the model's mesh, placed in the world, in index order.
inline std::vector<ZEL::Vec3> worldVertices(const ZEL::Model3D* m)
{
    std::vector<ZEL::Vec3> out;
    const int n = static_cast<int>(m->mesh->n_vertices());
    for (int i = 0; i < n; ++i)
        out.push_back(m->worldVertex(i));
    return out;
}

// Fails the test unless both lists have the same length and agree vertex
// by vertex within 1e-9; stops at the first difference.
inline void expectSameVertices(const std::vector<ZEL::Vec3>& actual,
                               const std::vector<ZEL::Vec3>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(actual[i].raw(k), expected[i].raw(k), 1e-9) << "vertex " << i;
}

// Volume enclosed by the model's faces in world coordinates; positive when
// the faces wind outward.
inline double signedVolume(ZEL::Model3D* m)
{
    double v = 0.0;
    for (int f = 0; f < static_cast<int>(m->mesh->n_faces()); ++f) {
        const ZEL::Vec<3, int> idx = m->mesh->faceVertexIndices(f);
        const ZEL::Vec3 a = m->worldVertex(idx.raw(0));
        const ZEL::Vec3 b = m->worldVertex(idx.raw(1));
        const ZEL::Vec3 c = m->worldVertex(idx.raw(2));
        v += ZEL::dot(a, ZEL::cross(b, c)) / 6.0;
    }
    return v;
}

}  // namespace world_geometry
