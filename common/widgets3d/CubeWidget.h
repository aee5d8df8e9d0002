#pragma once

#include "common/Matrix.h"
#include "common/OMesh.h"
#include "common/Vec.h"

#include <QObject>
#include <QString>

#include <memory>
#include <vector>

class QTimerEvent;

namespace ZEL {

class CubeCamera;
class Scene;

// The small bevelled cube in the bottom-left corner of a 3D view that turns
// with the scene's camera, so the user always sees how the scene is
// oriented. Hovering highlights the face, edge or corner under the cursor;
// a click on one of its 26 regions turns the camera to that standard view;
// a drag on it turns the camera ten times faster than the trackball.
//
// The mesh comes from a file whose triangle order defines the regions:
// triangles 0-11 the six square faces (two each: back, front, right, left,
// bottom, top = regions 0-5), 12-19 the eight corners (regions 6-13),
// 20-43 the twelve bevel strips (two each, regions 14-25). The cube is drawn
// point-mirrored (cube point -p where the scene draws p), so each part lies
// in the file on the side opposite to its name.
//
// Drawing relies on identity projection and model-view matrices being
// current, as the in-view buttons leave them.
class CubeWidget : public QObject {
    Q_OBJECT

public:
    // Where the program finds the cube, relative to its working folder.
    static QString defaultFile();

    explicit CubeWidget(Scene* scene, const QString& file = defaultFile());
    // Turning another view's camera (scene stays null).
    explicit CubeWidget(std::shared_ptr<CubeCamera> camera, const QString& file = defaultFile());
    ~CubeWidget() override;

    // Draws the cube over the view (GL context current, inside the paint).
    void draw();

    // Window coordinates with y from the bottom; true when consumed.
    bool mouseMove(int x, int y);
    bool mousePress(int x, int y);
    bool mouseRelease(int x, int y);

    // Index of the triangle nearest to origin on the line (origin,
    // direction), in cube coordinates, or -1; sets partner to the other
    // half of a hit square face or bevel strip (-1 for a corner).
    int pick(const Vec3& origin, const Vec3& direction);

    // The line through window point (x, y) in cube coordinates, from the
    // matrices of the last draw.
    void pickRay(int x, int y, Vec3& origin, Vec3& direction) const;

    // Turns the scene camera to the standard view of region (0-25); other
    // values change nothing.
    void setOrientation();

    // --- Also usable without a GL context ---

    // The cube mesh of a file: read, fitted to size 0.3 around the origin,
    // with face and vertex normals. Empty when the file cannot be read or
    // has no faces.
    static std::shared_ptr<OMesh> loadMesh(const QString& file);

    // The region (0-25 for the shipped layout) of triangle t.
    static int regionOfTriangle(int t);

    // Whether (x, y) lies in the area where the cube takes the mouse.
    bool inArea(int x, int y) const;

    // Copies the camera's viewport and computes position, scale and matrix
    // for the camera's current rotation (the first step of draw()).
    void updateTransform();

    // translate(position) * scale(scale) * matrix.
    Matrix cubeTransform() const;

    // Sets the pick matrices to what draw() reads back under identity
    // projection and model-view matrices.
    void computePickMatrices();

    Scene* scene = nullptr;  // not owned; null for another view's camera
    std::shared_ptr<CubeCamera> view;
    std::shared_ptr<OMesh> mesh;
    Vec4i viewport;
    Matrix matrix;           // initialRotation * camera rotation
    Matrix initialRotation;  // the cube against the camera rotation
    Vec3 position;           // the cube's centre in normalised device coordinates
    double size = 400.0;
    double lastX = 0.0;
    double lastY = 0.0;
    bool dragging = false;
    Vec3 scale;
    double dragFactor = 0.03;
    bool moved = false;
    Vec4i pickViewport;
    Matrix pickProjection;
    Matrix pickModelView;
    bool buffersDirty = true;
    int hovered = -1;
    int partner = -1;
    int region = -1;
    double angle1 = 100.0;  // 100 or more: no rotation
    double angle2 = 100.0;
    Vec3 axis1;
    Vec3 axis2;
    std::vector<float> normals;
    unsigned int vertexBuffer = 0;
    unsigned int normalBuffer = 0;
    unsigned int edgeBuffer = 0;
    int edgeCount = 0;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    void buildBuffers();
    void drawFaces();
    void drawEdges();
    void applyTransform() const;
    void dragRotate(int x, int y);
};

}  // namespace ZEL
