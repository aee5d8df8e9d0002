/*
 * Holds a mesh in model coordinates plus a transform world = translation + scale·(rotation·v); the
 * transform methods edit these fields and keep bbox in world space. bakeTransform folds rotation
 * and scale into the vertices and leaves only translation, which copyWorldMesh then adds to each
 * vertex. setMesh replaces the mesh and either keeps it in place or fits it and drops it onto the
 * plate. On destruction, buffer names are queued to GLGarbage, so no OpenGL call runs here.
 */
#include "app/model/Model3D.h"

#include "app/model/GLGarbage.h"
#include "app/model/ModelGroupTree.h"
#include "common/MeshNormals.h"
#include "common/Quaternion.h"

namespace ZEL {

Model3D::Model3D(QObject* parent)
    : QObject(parent), mesh(std::make_shared<OMesh>()),
      pluginInfo(std::make_shared<ModelPluginInfo>())
{
}

Model3D::Model3D(const Model3D& source, QObject* parent)
    : QObject(parent), rotation(source.rotation), translation(source.translation),
      scale(source.scale), mesh(std::make_shared<OMesh>(*source.mesh)), color(source.color),
      hole(source.hole), showEdges(source.showEdges), pluginInfo(source.pluginInfo)
{
}

bool Model3D::isMirrorPlane(const QString& plane)
{
    return plane == QLatin1String("YZ") || plane == QLatin1String("ZX")
           || plane == QLatin1String("XY");
}

Model3D::Model3D(const Model3D& source, const QString& plane, double distance, QObject* parent)
    : QObject(parent), rotation(source.rotation), translation(source.translation),
      scale(source.scale), mesh(std::make_shared<OMesh>()), color(source.color),
      hole(source.hole), showEdges(source.showEdges), pluginInfo(source.pluginInfo)
{
    const OMesh& src = *source.mesh;
    int axis = -1;
    if (plane == QLatin1String("YZ"))
        axis = 0;
    else if (plane == QLatin1String("ZX"))
        axis = 1;
    else if (plane == QLatin1String("XY"))
        axis = 2;
    if (axis < 0) {
        // Not a mirror plane: keep a faithful copy rather than faces that
        // point at vertices that do not exist.
        *mesh = src;
        return;
    }

    const int nv = static_cast<int>(src.n_vertices());
    mesh->reserve(src.n_vertices(), src.n_edges(), src.n_faces());
    for (int i = 0; i < nv; ++i) {
        Vec3 p = src.point(OMesh::VertexHandle(i));
        // Example: plane "YZ" gives axis 0, so vertex (3,1,2) becomes (-3,1,2).
        p.raw(axis) = -p.raw(axis);
        mesh->add_vertex(p);
    }
    // Reflects the translation about the plane at distance: d=5 and t=2 give 8.
    translation.raw(axis) = 2.0 * distance - translation.raw(axis);

    const int nf = static_cast<int>(src.n_faces());
    for (int f = 0; f < nf; ++f) {
        // Vertices were added in source order, so the source indices are valid in the new mesh.
        const Vec<3, int> c = src.faceVertexIndices(f);
        // Reversed corner order flips the winding, which undoes the orientation flip of the
        // reflection.
        mesh->add_face(OMesh::VertexHandle(c.raw(2)), OMesh::VertexHandle(c.raw(1)),
                       OMesh::VertexHandle(c.raw(0)));
    }
    updateMeshNormals(*mesh);
}

Model3D::~Model3D()
{
    // No OpenGL here: the view deletes the buffers at its next paint.
    for (unsigned int name : {positionBuffer, flatNormalBuffer, texCoordBuffer, edgeBuffer,
                              creaseNormalBuffer, smoothNormalBuffer})
        GLGarbage::queueBuffer(name);
    pluginInfo.reset();
    shader.reset();
    mesh.reset();
}

void Model3D::resetTransform()
{
    rotation.setIdentity();
    scale = Vec3(1.0, 1.0, 1.0);
    translation = Vec3();
}

Vec3 Model3D::toWorld(const Vec3& v) const
{
    // Rotation comes first, so scale acts along world axes, then translation is added.
    const Vec3 r = rotation.rotateVector(v);
    return Vec3(translation.raw(0) + scale.raw(0) * r.raw(0),
                translation.raw(1) + scale.raw(1) * r.raw(1),
                translation.raw(2) + scale.raw(2) * r.raw(2));
}

void Model3D::bakeTransform()
{
    // With nothing to bake, the vertices, normals and needsRebuild are left alone.
    if (rotation.isIdentity() && (scale - Vec3(1, 1, 1)).length() < 1e-7)
        return;
    const int n = static_cast<int>(mesh->n_vertices());
    for (int i = 0; i < n; ++i) {
        Vec3& p = mesh->point(OMesh::VertexHandle(i));
        const Vec3 r = rotation.rotateVector(p);
        p = Vec3(scale.raw(0) * r.raw(0), scale.raw(1) * r.raw(1), scale.raw(2) * r.raw(2));
    }
    updateMeshNormals(*mesh);
    rotation.setIdentity();
    scale = Vec3(1.0, 1.0, 1.0);
    needsRebuild = true;
}

void Model3D::copyWorldMesh(OMesh& target)
{
    // After baking, only translation remains to apply; this also resets this model's rotation and
    // scale and marks it for rebuild.
    bakeTransform();
    target = *mesh;
    const int n = static_cast<int>(target.n_vertices());
    for (int i = 0; i < n; ++i)
        target.point(OMesh::VertexHandle(i)) += translation;
}

void Model3D::rotate(const Vec3& centre, const Vec3& axis, double angle)
{
    const Quaternion q = Quaternion::fromAxisAngle(axis, angle);
    // The position circles the centre, and q is premultiplied so it acts after the existing
    // rotation.
    translation = centre + q.rotate(translation - centre);
    rotation = q.toMatrix() * rotation;
}

void Model3D::scaleAbout(const Vec3& point, const Vec3& factors)
{
    Vec3 target = translation;
    for (int i = 0; i < 3; ++i) {
        // Example: point 0, factor 2, translation 3 gives target 6 and doubles the scale on that
        // axis.
        target.raw(i) = point.raw(i) + factors.raw(i) * (translation.raw(i) - point.raw(i));
        scale.raw(i) *= factors.raw(i);
    }
    moveTo(target);
}

Vec3 Model3D::worldVertex(int i) const
{
    if (i < 0 || i >= static_cast<int>(mesh->n_vertices()))
        return Vec3();
    return toWorld(mesh->point(OMesh::VertexHandle(i)));
}

int Model3D::computeBoundingBox()
{
    // An empty mesh keeps the default box and returns 0.
    bbox = AABB();
    const int n = static_cast<int>(mesh->n_vertices());
    if (n == 0)
        return 0;
    // Seeding with the first vertex avoids sentinel limits.
    Vec3 lo = toWorld(mesh->point(OMesh::VertexHandle(0)));
    Vec3 hi = lo;
    for (int i = 1; i < n; ++i) {
        const Vec3 w = toWorld(mesh->point(OMesh::VertexHandle(i)));
        lo.minimize(w);
        hi.maximize(w);
    }
    bbox.empty = false;
    bbox.min = lo;
    bbox.max = hi;
    return n;
}

void Model3D::moveBy(const Vec3& v)
{
    // Shifting the translation moves every world point by v, so the box can move by v as well
    // without a rescan.
    translation += v;
    bbox.min += v;
    bbox.max += v;
}

void Model3D::dropToPlate()
{
    // Example: a box with min z = -4 is moved up by 4.
    moveBy(Vec3(0.0, 0.0, -bbox.min.raw(2)));
}

void Model3D::setMesh(std::shared_ptr<OMesh> newMesh, double size)
{
    if (!newMesh)
        return;
    mesh = std::move(newMesh);
    resetTransform();

    // Shifts the vertices by their box midpoint c and sets translation to c, so world positions
    // are unchanged. Example: x in [2,6] gives c=4, vertices in [-2,2] and translation 4.
    if (recentre) {
        const int n = static_cast<int>(mesh->n_vertices());
        Vec3 c;
        if (n > 0) {
            Vec3 lo = mesh->point(OMesh::VertexHandle(0));
            Vec3 hi = lo;
            for (int i = 1; i < n; ++i) {
                lo.minimize(mesh->point(OMesh::VertexHandle(i)));
                hi.maximize(mesh->point(OMesh::VertexHandle(i)));
            }
            c = (lo + hi) * 0.5;
            for (int i = 0; i < n; ++i)
                mesh->point(OMesh::VertexHandle(i)) -= c;
            updateMeshNormals(*mesh);
        }
        resetTransform();
        translation = c;
        needsRebuild = true;
        computeBoundingBox();
        return;
    }

    // The transform is identity here, so the world box is the mesh box. A box of 10×4×7 gives size
    // 10; NaN also takes this branch.
    if (!(size > 0.0)) {
        computeBoundingBox();
        const Vec3 e = bbox.max - bbox.min;
        size = e.raw(0);
        if (e.raw(1) > size)
            size = e.raw(1);
        if (e.raw(2) > size)
            size = e.raw(2);
    }
    mesh->fitToSize(size);
    updateMeshNormals(*mesh);
    resetTransform();
    needsRebuild = true;
    computeBoundingBox();
    // The box was just recomputed, which dropToPlate requires.
    dropToPlate();
}

void Model3D::setGroup(ModelGroupTree* node)
{
    group = node;
    // groupId mirrors the node's id, or -1 without a group.
    groupId = node ? node->id : -1;
}

ModelGroupTree* Model3D::rootGroup() const
{
    return group ? group->root() : nullptr;
}

}  // namespace ZEL
