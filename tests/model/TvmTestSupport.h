#pragma once

// Shared fixtures of the project file tests: a scene object that parents the
// models read, a node list that owns the group nodes, small meshes and the
// checks every read must pass, damaged or not.

#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/model/ParserTvm.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDataStream>
#include <QObject>

#include <memory>
#include <vector>

namespace TvmTest {

using namespace ZEL;

// The cube of edge 10 with its corner at the origin, outward triangles.
inline const double kCubeVertices[8][3] = {{0, 0, 0},   {10, 0, 0},   {10, 10, 0}, {0, 10, 0},
                                           {0, 0, 10},  {10, 0, 10},  {10, 10, 10}, {0, 10, 10}};
inline const int kCubeFaces[12][3] = {{0, 2, 1}, {0, 3, 2}, {4, 5, 6}, {4, 6, 7},
                                      {0, 1, 5}, {0, 5, 4}, {1, 2, 6}, {1, 6, 5},
                                      {2, 3, 7}, {2, 7, 6}, {3, 0, 4}, {3, 4, 7}};

inline std::shared_ptr<OMesh> cubeMesh()
{
    auto mesh = std::make_shared<OMesh>();
    for (const auto& v : kCubeVertices)
        mesh->add_vertex(Vec3(v[0], v[1], v[2]));
    for (const auto& f : kCubeFaces)
        mesh->add_face(OMesh::VertexHandle(f[0]), OMesh::VertexHandle(f[1]),
                       OMesh::VertexHandle(f[2]));
    mesh->update_normals();
    return mesh;
}

inline std::shared_ptr<OMesh> tetraMesh(double size)
{
    auto mesh = std::make_shared<OMesh>();
    mesh->add_vertex(Vec3(0, 0, 0));
    mesh->add_vertex(Vec3(size, 0, 0));
    mesh->add_vertex(Vec3(0, size, 0));
    mesh->add_vertex(Vec3(0, 0, size));
    const int faces[4][3] = {{0, 2, 1}, {0, 1, 3}, {1, 2, 3}, {0, 3, 2}};
    for (const auto& f : faces)
        mesh->add_face(OMesh::VertexHandle(f[0]), OMesh::VertexHandle(f[1]),
                       OMesh::VertexHandle(f[2]));
    mesh->update_normals();
    return mesh;
}

// A document: the scene object parents the models, `nodes` owns the group
// nodes (the operation manager's list in the program).
struct Doc {
    QObject scene;
    QList<ModelGroupTree*> nodes;

    ~Doc() { qDeleteAll(nodes); }

    // A model holding mesh as it is (no re-centring), placed by translation.
    Model3D* add(std::shared_ptr<OMesh> mesh, const Vec3& translation, int id)
    {
        auto* model = new Model3D(&scene);
        model->mesh = std::move(mesh);
        model->translation = translation;
        model->setId(id);
        return model;
    }
    ModelGroupTree* node(int id)
    {
        nodes.append(new ModelGroupTree(nullptr, id));
        return nodes.back();
    }
    int modelChildren() const { return scene.findChildren<Model3D*>().size(); }
};

// World positions and face corners of a model, for comparing a model with
// the one read back.
struct Shape {
    std::vector<Vec3> points;
    std::vector<Vec<3, int>> faces;

    static Shape of(const Model3D& model)
    {
        Shape s;
        const int nv = int(model.getMesh()->n_vertices());
        for (int i = 0; i < nv; ++i)
            s.points.push_back(model.worldVertex(i));
        const int nf = int(model.getMesh()->n_faces());
        for (int f = 0; f < nf; ++f)
            s.faces.push_back(model.getMesh()->faceVertexIndices(f));
        return s;
    }
};

inline void expectSameShape(const Shape& a, const Shape& b, double eps = 1e-9)
{
    ASSERT_EQ(a.points.size(), b.points.size());
    ASSERT_EQ(a.faces.size(), b.faces.size());
    for (std::size_t i = 0; i < a.points.size(); ++i)
        for (int k = 0; k < 3; ++k)
            ASSERT_NEAR(a.points[i].raw(k), b.points[i].raw(k), eps) << "vertex " << i;
    for (std::size_t f = 0; f < a.faces.size(); ++f)
        ASSERT_EQ(a.faces[f], b.faces[f]) << "face " << f;
}

// What every read must leave behind, whatever the file held: on failure
// nothing at all; on success models that are children of the scene, each
// with a sound mesh, and nodes that only hold those models.
inline void expectConsistent(bool ok, const QList<Model3D*>& out, const Doc& doc,
                             int nodesBefore)
{
    if (!ok) {
        EXPECT_TRUE(out.isEmpty());
        EXPECT_EQ(doc.modelChildren(), 0);
        EXPECT_EQ(doc.nodes.size(), nodesBefore);
        return;
    }
    EXPECT_EQ(doc.modelChildren(), out.size());
    for (Model3D* model : out) {
        ASSERT_EQ(model->parent(), &doc.scene);
        const OMesh& mesh = *model->getMesh();
        EXPECT_GT(mesh.n_vertices(), 0u);
        for (int f = 0; f < int(mesh.n_faces()); ++f) {
            const Vec<3, int> c = mesh.faceVertexIndices(f);
            for (int k = 0; k < 3; ++k) {
                ASSERT_GE(c.raw(k), 0);
                ASSERT_LT(c.raw(k), int(mesh.n_vertices()));
            }
        }
        if (model->getGroup()) {
            EXPECT_TRUE(doc.nodes.contains(model->getGroup()));
        }
    }
    for (int k = nodesBefore; k < doc.nodes.size(); ++k)
        for (Model3D* member : doc.nodes.at(k)->models()) {
            EXPECT_TRUE(out.contains(member));
            EXPECT_EQ(member->getGroup(), doc.nodes.at(k));
        }
}

// Little-endian byte builder for expected files and hand-made damage.
struct Bytes {
    QByteArray data;
    QDataStream stream{&data, QIODevice::WriteOnly};

    Bytes()
    {
        stream.setByteOrder(QDataStream::LittleEndian);
        stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    }
    Bytes& i32(qint32 v)
    {
        stream << v;
        return *this;
    }
    Bytes& f64(double v)
    {
        stream << v;
        return *this;
    }
    Bytes& raw(const QByteArray& b)
    {
        stream.writeRawData(b.constData(), b.size());
        return *this;
    }
    Bytes& group(char position, char kind, qint32 value)
    {
        const char letters[2] = {position, kind};
        stream.writeRawData(letters, 2);
        return i32(value);
    }
};

inline QByteArray header()
{
    return QByteArray("Export By TARVO!\n") + QByteArray(63, '-');
}

inline void putI32(QByteArray& data, int offset, qint32 value)
{
    for (int k = 0; k < 4; ++k)
        data[offset + k] = char((quint32(value) >> (8 * k)) & 0xff);
}

}  // namespace TvmTest
