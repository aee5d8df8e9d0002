#pragma once

#include "common/Vec.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace ZEL {

class Model3D;
class ModelScene;
class OperationInfo;
class OperationManager;

// One transform handle shown around the selection box: it knows where it
// sits on the box, draws itself, tells whether the mouse is over it, and
// turns a drag into changes of the selected models. The operation manager
// owns the handles, places them with setBox, forwards press, drag and
// release to the one being dragged and pushes the record that release
// hands back (the drag has already applied it).
//
// Positions are window coordinates with y from the bottom.
class TransformerElement {
public:
    // Type codes of the handles.
    enum Type {
        FreeMove = 1,
        MoveUp = 2,
        Rotate = 3,
        Scale = 4,
        MoveX = 5,
        MoveY = 6,
    };

    // manager is the operation manager, through which the element emits.
    TransformerElement(ModelScene* scene, QObject* manager);
    virtual ~TransformerElement();

    TransformerElement(const TransformerElement&) = delete;
    TransformerElement& operator=(const TransformerElement&) = delete;

    // Draws the element; with onlyWhenHovered nothing unless it is hovered.
    virtual void draw(bool onlyWhenHovered) = 0;
    // The anchor point in world coordinates, from the box.
    virtual void center(Vec3& out) = 0;
    // Is the mouse ray over the element; sets hovered to the answer. The
    // base answers whether the anchor lies within 6 pixels of the ray's
    // window point.
    virtual bool hitTest(const Vec3& rayOrigin, const Vec3& rayDirection);
    // One drag step; the base stores the position.
    virtual void drag(int x, int y);
    // Start of a drag; the base stores the position and the Control flag
    // and announces the element's type through the manager.
    virtual void press(int x, int y, bool controlOnly);
    // End of a drag: the record of what the drag did, or empty. The base
    // returns empty and clears the Control flag.
    virtual std::shared_ptr<OperationInfo> release();

    // Snapping of dragged values, written by the manager's options; handles
    // without snapping ignore them.
    virtual void setAdsorbEnabled(bool on);
    virtual void setAdsorbStep(double step);

    void setBox(const Vec3& min, const Vec3& max)
    {
        boxMin = min;
        boxMax = max;
    }
    void setVisible(bool v) { visible = v; }
    bool isVisible() const { return visible; }
    void setHovered(bool h) { hovered = h; }
    bool isHovered() const { return hovered; }
    int type() const { return elementType; }
    void setType(int t) { elementType = t; }

    // World size that keeps a handle at p a constant size on screen:
    // 0.012 times the depth of p along the view direction.
    double handleSize(const Vec3& p) const;
    // |depth| of p along the view direction (the camera's eye towards its
    // centre), in world units.
    double viewDepth(const Vec3& p) const;

    // The equilateral triangle of side size (handleSize(point) when size is
    // below 1e-7) pointing along direction, in the plane normal to normal
    // (both unit vectors): out[0] is the tip. With tipAtPoint the tip lies
    // on point, otherwise the centroid does.
    void arrowTriangle(const Vec3& point, const Vec3& direction, const Vec3& normal, Vec3 out[3],
                       double size, bool tipAtPoint) const;
    // Where to put a text box of width x height pixels beside the segment
    // p-q as seen on screen, 10 pixels off it, on the right-hand side of the
    // direction p to q when rightSide is set: the world point of the box's
    // lower-left corner, at the depth of the segment's middle.
    Vec3 labelPosition(const Vec3& p, const Vec3& q, double width, double height,
                       bool rightSide) const;

    // Index of the component with the largest magnitude (0 x, 1 y, 2 z); y
    // beats x and z beats the x/y winner only when strictly larger.
    static int dominantAxis(const Vec3& v);
    // Component-wise product.
    static Vec3 product(const Vec3& a, const Vec3& b);
    // value / step truncated toward zero, held within +-1e9 steps.
    static int wholeSteps(double value, double step);
    // Where the line origin + t dir meets the plane through q with normal n
    // ahead of origin (t >= 0). False when it misses: parallel or grazing
    // (the angle between line and plane under about 0.06 degrees), behind
    // the origin, or a zero direction or normal; out is then untouched.
    static bool rayPlanePoint(const Vec3& origin, const Vec3& dir, const Vec3& q, const Vec3& n,
                              Vec3& out);
    // rayPlanePoint for the pick ray through window point (x, y).
    bool mousePoint(int x, int y, const Vec3& q, const Vec3& n, Vec3& out) const;

protected:
    OperationManager* operationManager() const;
    // Emits the manager's signalElementValueChanged.
    void emitValueChanged(int type, int axis, const Vec3& v, const Vec3& s) const;
    // With plane snapping on (the manager's align box in mode 0): searches
    // the plane family plane ("XY", "YZ", "XZ") for the snap guide; the
    // correction is not used.
    void refreshAlignGuide(const QString& plane) const;

    // Puts model k at start[k] + v, shifting its box along.
    static void moveModels(const QList<Model3D*>& models, const std::vector<Vec3>& start,
                           const Vec3& v);
    // Snapping of a dragged distance t to whole steps: while |t| stays in
    // the band [n, n + 1) steps (n = |stepCount|) nothing changes; outside
    // it stepCount becomes t / step truncated. t becomes stepCount steps.
    // Returns whether stepCount changed bands.
    static bool snapToSteps(double& t, int& stepCount, double step);
    // snapToSteps when snapping is on (enabled, with a step above 1e-7).
    // Returns whether the models are to follow t: always without snapping.
    static bool snapDistance(double& t, int& stepCount, bool enabled, double step);

    // What a move drag starts from: the selected models, and each one's
    // translation in the same order.
    void captureSelection(QList<Model3D*>& models, std::vector<Vec3>& translations) const;
    // The record of a move drag (kind move) by move over models.
    std::shared_ptr<OperationInfo> moveRecord(const QList<Model3D*>& models,
                                              const Vec3& move) const;

    // The unit vector along axis (0 x, 1 y, 2 z).
    static Vec3 unitVector(int axis);
    // Sends p as a vertex. GL.
    static void vertexAt(const Vec3& p);
    // The double cone of a move arrow at point along the axis (0 x, 1 y,
    // 2 z): black, with a smaller red one over each when hovered. GL.
    void drawArrowCones(const Vec3& point, int axis) const;
    // A move arrow's draw: nothing when onlyWhenHovered and not hovered;
    // otherwise, with lighting and depth test off, its cones at the anchor
    // along axis and, while hovered, its dimension; lighting and depth test
    // are on again at the end. GL.
    void drawMoveArrow(bool onlyWhenHovered, int axis, const std::function<void()>& dimension);
    // text in the bitmap font with its raster origin at the world point. GL.
    static void drawTextAt(const Vec3& point, const QString& text);
    // GLUT's shapes and fonts may be used: glutInit has run (the program
    // does it at start). Without it they abort the process, so the handles
    // leave them out.
    static bool glutReady();

public:
    int mode = -1;
    int pressX = 0;
    int pressY = 0;
    int currentX = 0;
    int currentY = 0;
    bool controlHeld = false;
    Vec3 boxMin;
    Vec3 boxMax;
    bool visible = false;
    ModelScene* scene = nullptr;
    bool hovered = false;
    int elementType = 0;
    QObject* manager = nullptr;
};

}  // namespace ZEL
