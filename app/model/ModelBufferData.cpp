#include "app/model/ModelBufferData.h"

#include "app/model/FeatureEdges.h"
#include "app/model/OutwardShells.h"
#include "common/ParallelRanges.h"

#include <future>

namespace ZEL {

namespace {

inline float* put3(float* out, const Vec3& v)
{
    out[0] = static_cast<float>(v.raw(0));
    out[1] = static_cast<float>(v.raw(1));
    out[2] = static_cast<float>(v.raw(2));
    return out + 3;
}

// The crease normal of a corner whose fan gave n: the face normal where n
// is (nearly) zero.
inline void putCrease(float* out, const Vec3& n, const Vec3& faceNormal)
{
    put3(out, n.sqrLength() < 1e-12 ? faceNormal : n);
}

// The face's stored normal, or one computed where the mesh keeps none.
inline Vec3 faceNormalOf(const OMesh& mesh, size_t f)
{
    const OMesh::FaceHandle fh(static_cast<int>(f));
    return mesh.has_face_normals() ? mesh.normal(fh) : mesh.calc_face_normal(fh);
}

// The feature-edge walk: crease normals into creaseOut where it is set
// (over the face normals fillCorners left there), the rest of the data
// (edges, bounds, the shells' check, which runs beside the walk) given back.
ModelBufferData walkEdges(const OMesh& mesh, float* creaseOut)
{
    ModelBufferData d;
    const size_t nf = mesh.n_faces();
    if (nf == 0)
        return d;
    std::future<bool> outward =
        std::async(std::launch::async, [&mesh] { return OutwardShells::check(mesh); });
    for (const OMesh::VertexHandle v : mesh.vertices())
        d.bounds.extendPoint(mesh.point(v));

    std::vector<int> edgeList;
    const size_t slotCount = 3 * nf;
    CornerNormalSink sink;
    if (creaseOut)
        sink = [&](std::size_t slot, const Vec3& n) {
            if (slot < slotCount)
                putCrease(creaseOut + 3 * slot, n, faceNormalOf(mesh, slot / 3));
        };
    featureEdges(mesh, ModelBufferData::kFeatureAngle, sink, edgeList);

    d.edgeCount = static_cast<int>(edgeList.size());
    d.edges.resize(6 * edgeList.size());
    float* e = d.edges.data();
    for (const int edge : edgeList) {
        const OMesh::HalfedgeHandle h = mesh.halfedge_handle(OMesh::EdgeHandle(edge), 0);
        e = put3(e, mesh.point(mesh.from_vertex_handle(h)));
        e = put3(e, mesh.point(mesh.to_vertex_handle(h)));
    }
    d.outwardShells = outward.get();
    return d;
}

}  // namespace

void ModelBufferData::fillCorners(const OMesh& mesh, const CornerArrays& out)
{
    const size_t nf = mesh.n_faces();
    // The mesh type carries these properties from construction; the checks
    // only keep a mesh whose properties were released from crashing.
    const bool vertexNormals = mesh.has_vertex_normals();
    const bool texCoords = mesh.has_vertex_texcoords2D();

    // Every corner first gets its face normal as crease normal; the walk
    // overwrites the corners its fans reach. Each face writes only its own
    // corners, so ranges of faces are written on a few threads.
    parallelRanges(nf, [&](std::size_t begin, std::size_t end) {
        auto from = [begin](float* array, std::size_t perFace) {
            return array ? array + perFace * begin : nullptr;
        };
        float* pos = from(out.positions, 9);
        float* flat = from(out.flatNormals, 9);
        float* crease = from(out.creaseNormals, 9);
        float* smooth = from(out.smoothNormals, 9);
        float* tex = from(out.texCoords, 6);
        for (size_t f = begin; f < end; ++f) {
            const OMesh::FaceHandle fh(static_cast<int>(f));
            const Vec3 faceNormal = faceNormalOf(mesh, f);
            OMesh::HalfedgeHandle h = mesh.halfedge_handle(fh);
            for (size_t k = 0; k < 3; ++k) {
                const OMesh::VertexHandle v = mesh.from_vertex_handle(h);
                if (pos)
                    pos = put3(pos, mesh.point(v));
                if (flat)
                    flat = put3(flat, faceNormal);
                if (smooth)
                    smooth = put3(smooth, vertexNormals ? mesh.normal(v) : faceNormal);
                if (crease)
                    crease = put3(crease, faceNormal);
                if (tex) {
                    const Vec2 t = texCoords ? mesh.texcoord2D(v) : Vec2();
                    tex[0] = static_cast<float>(t.raw(0));
                    tex[1] = static_cast<float>(t.raw(1));
                    tex += 2;
                }
                h = mesh.next_halfedge_handle(h);
            }
        }
    });
}

ModelBufferData ModelBufferData::buildEdges(const OMesh& mesh)
{
    return walkEdges(mesh, nullptr);
}

ModelBufferData ModelBufferData::buildInto(const OMesh& mesh, const CornerArrays& out)
{
    if (mesh.n_faces() == 0)
        return ModelBufferData();
    fillCorners(mesh, out);
    return walkEdges(mesh, out.creaseNormals);
}

ModelBufferData ModelBufferData::build(const OMesh& mesh)
{
    const size_t nf = mesh.n_faces();
    std::vector<float> positions(9 * nf), flat(9 * nf), crease(9 * nf), smooth(9 * nf),
        tex(6 * nf);
    CornerArrays out;
    out.positions = positions.data();
    out.flatNormals = flat.data();
    out.creaseNormals = crease.data();
    out.smoothNormals = smooth.data();
    out.texCoords = tex.data();
    ModelBufferData d = buildInto(mesh, out);
    d.positions.swap(positions);
    d.flatNormals.swap(flat);
    d.creaseNormals.swap(crease);
    d.smoothNormals.swap(smooth);
    d.texCoords.swap(tex);
    return d;
}

}  // namespace ZEL
