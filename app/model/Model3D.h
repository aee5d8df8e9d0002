#pragma once

#include "common/AABB.h"
#include "common/Matrix.h"
#include "common/ModelPluginInfo.h"
#include "common/OMesh.h"

#include <QObject>
#include <QString>

#include <memory>

namespace ZEL {

class GLShader;
class ModelGroupTree;

// One model of the document: a mesh in model coordinates and the transform
// that places it on the print bed (world = translation + scale * (R v)),
// its colour, world bounding box, state flags, pick id, group membership,
// plug-in provenance and the names of its OpenGL vertex buffers.
//
// Models are QObject children of the model scene. Deleting a model in the
// editor only hides it (pickExcluded + invisible) so that undo can bring it
// back.
class Model3D : public QObject {
    Q_OBJECT

public:
    explicit Model3D(QObject* parent = nullptr);
    // A copy with its own deep copy of the mesh; the provenance record is
    // shared with the source. Flags, id, group and buffers start fresh.
    Model3D(const Model3D& source, QObject* parent);
    // The reflection of source in the plane "YZ", "ZX" or "XY" at the given
    // distance along that plane's normal axis. Face winding is reversed so
    // the reflected surface still faces outward. With any other plane name
    // the geometry is copied unreflected (see isMirrorPlane).
    Model3D(const Model3D& source, const QString& plane, double distance, QObject* parent);
    ~Model3D() override;

    static bool isMirrorPlane(const QString& plane);

    // Applies rotation and scale to the vertices and resets them to the
    // identity; the translation stays in `translation`.
    void bakeTransform();
    // Bakes, then makes target a copy of the mesh in world coordinates.
    void copyWorldMesh(OMesh& target);
    // Rotates the model by angle radians about the axis through centre.
    void rotate(const Vec3& centre, const Vec3& axis, double angle);
    // Scales the model per axis about point. The box is only shifted.
    void scaleAbout(const Vec3& point, const Vec3& factors);

    // World position of vertex i; zero for an index out of range.
    Vec3 worldVertex(int i) const;
    // World box of all vertices; returns the vertex count.
    int computeBoundingBox();
    AABB boundingBox() const { return bbox; }
    // Moves the model by v; its world box moves with it (nothing is
    // recomputed).
    void moveBy(const Vec3& v);
    // Moves the model to translation t, its world box with it.
    void moveTo(const Vec3& t) { moveBy(t - translation); }
    // Moves the model so that its box stands on z = 0 (the box must be
    // current).
    void dropToPlate();
    // Takes a new mesh and resets the transform. With `recentre` the mesh is
    // centred at its own origin and the model keeps it in place; otherwise
    // the mesh is fitted to size (its own size when size <= 0), centred on
    // the z axis and stood on the plate. A null mesh is ignored.
    void setMesh(std::shared_ptr<OMesh> newMesh, double size);

    std::shared_ptr<OMesh> getMesh() const { return mesh; }
    std::shared_ptr<ModelPluginInfo> getPluginInfo() const { return pluginInfo; }
    void setPluginInfo(std::shared_ptr<ModelPluginInfo> info) { pluginInfo = std::move(info); }
    std::shared_ptr<GLShader> getShader() const { return shader; }
    void setShader(std::shared_ptr<GLShader> s) { shader = std::move(s); }

    Vec4 getColor() const { return color; }
    void setColor(const Vec4& c) { color = c; }
    bool isVisible() const { return visible; }
    void setVisible(bool v) { visible = v; }
    bool isHole() const { return hole; }
    void setHole(bool h) { hole = h; }
    bool isShowEdges() const { return showEdges; }
    void setShowEdges(bool s) { showEdges = s; }
    bool isSelected() const { return selected; }
    void setSelected(bool s) { selected = s; }
    void toggleSelected() { selected = !selected; }
    bool isPickExcluded() const { return pickExcluded; }
    void setPickExcluded(bool e) { pickExcluded = e; }
    int getId() const { return id; }
    int setId(int newId) { return id = newId; }

    int getGroupId() const { return groupId; }
    ModelGroupTree* getGroup() const { return group; }
    // Called by the group tree when it adds or removes the model.
    void setGroup(ModelGroupTree* node);
    // The top node of the model's group tree, or null.
    ModelGroupTree* rootGroup() const;

    void requestRebuild() { needsRebuild = true; }
    int faceCount() const { return mesh ? static_cast<int>(mesh->n_faces()) : 0; }

    Matrix rotation;
    Vec3 translation;
    Vec3 scale{1.0, 1.0, 1.0};
    MatrixF modelView;
    std::shared_ptr<OMesh> mesh;
    AABB bbox;
    Vec4 color{0.9, 0.6, 0.2, 1.0};
    // Created by the view on first draw; the model code itself never
    // touches OpenGL.
    std::shared_ptr<GLShader> shader;
    bool visible = true;
    bool hole = false;
    bool showEdges = true;
    std::shared_ptr<ModelPluginInfo> pluginInfo;
    bool selected = false;
    bool pickExcluded = false;
    int id = 0;
    int groupId = -1;
    ModelGroupTree* group = nullptr;

    unsigned int positionBuffer = 0;
    unsigned int flatNormalBuffer = 0;
    unsigned int creaseNormalBuffer = 0;
    unsigned int smoothNormalBuffer = 0;
    unsigned int texCoordBuffer = 0;
    unsigned int edgeBuffer = 0;
    int edgeCount = 0;
    // Box of what the buffers hold, in the mesh's own coordinates; empty
    // without buffers.
    AABB bufferBounds;
    // ModelBufferData::outwardShells of what the buffers hold.
    bool bufferShellsOutward = false;
    bool needsRebuild = true;
    bool recentre = false;

signals:
    void signalBeginSetMesh(int);
    void signalSetMeshPorgress(int);
    void signalFinishSetMesh(int);

private:
    void resetTransform();
    Vec3 toWorld(const Vec3& v) const;
};

}  // namespace ZEL
