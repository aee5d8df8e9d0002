#include "app/model/ModelBufferData.h"

#include "app/model/FeatureEdges.h"

namespace ZEL {

namespace {

inline float* put3(float* out, const Vec3& v)
{
    out[0] = static_cast<float>(v.raw(0));
    out[1] = static_cast<float>(v.raw(1));
    out[2] = static_cast<float>(v.raw(2));
    return out + 3;
}

}  // namespace

ModelBufferData ModelBufferData::build(const OMesh& mesh)
{
    ModelBufferData d;
    const size_t nf = mesh.n_faces();
    if (nf == 0)
        return d;

    std::vector<Vec3> corner;
    std::vector<int> edgeList;
    featureEdges(mesh, kFeatureAngle, corner, edgeList);

    d.edgeCount = static_cast<int>(edgeList.size());
    d.edges.resize(6 * edgeList.size());
    float* e = d.edges.data();
    for (const int edge : edgeList) {
        const OMesh::HalfedgeHandle h = mesh.halfedge_handle(OMesh::EdgeHandle(edge), 0);
        e = put3(e, mesh.point(mesh.from_vertex_handle(h)));
        e = put3(e, mesh.point(mesh.to_vertex_handle(h)));
    }

    for (const OMesh::VertexHandle v : mesh.vertices())
        d.bounds.extendPoint(mesh.point(v));

    d.positions.resize(9 * nf);
    d.flatNormals.resize(9 * nf);
    d.creaseNormals.resize(9 * nf);
    d.smoothNormals.resize(9 * nf);
    d.texCoords.resize(6 * nf);
    float* pos = d.positions.data();
    float* flat = d.flatNormals.data();
    float* crease = d.creaseNormals.data();
    float* smooth = d.smoothNormals.data();
    float* tex = d.texCoords.data();

    // The mesh type carries these properties from construction; the checks
    // only keep a mesh whose properties were released from crashing.
    const bool faceNormals = mesh.has_face_normals();
    const bool vertexNormals = mesh.has_vertex_normals();
    const bool texCoords = mesh.has_vertex_texcoords2D();

    for (size_t f = 0; f < nf; ++f) {
        const OMesh::FaceHandle fh(static_cast<int>(f));
        const Vec3 faceNormal = faceNormals ? mesh.normal(fh) : mesh.calc_face_normal(fh);
        OMesh::HalfedgeHandle h = mesh.halfedge_handle(fh);
        for (size_t k = 0; k < 3; ++k) {
            const OMesh::VertexHandle v = mesh.from_vertex_handle(h);
            pos = put3(pos, mesh.point(v));
            flat = put3(flat, faceNormal);
            smooth = put3(smooth, vertexNormals ? mesh.normal(v) : faceNormal);
            const Vec3& c = corner[3 * f + k];
            crease = put3(crease, c.sqrLength() < 1e-12 ? faceNormal : c);
            const Vec2 t = texCoords ? mesh.texcoord2D(v) : Vec2();
            tex[0] = static_cast<float>(t.raw(0));
            tex[1] = static_cast<float>(t.raw(1));
            tex += 2;
            h = mesh.next_halfedge_handle(h);
        }
    }
    return d;
}

}  // namespace ZEL
