#pragma once

#include "common/Vec.h"

#include <memory>

class QObject;

namespace ZEL {

class ModelScene;
class OperationInfo;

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
