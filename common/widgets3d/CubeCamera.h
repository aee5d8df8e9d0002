#pragma once

#include "common/Matrix.h"
#include "common/Vec.h"

#include <memory>

namespace ZEL {

class Scene;

// What the orientation cube turns: a view's camera, seen through the few
// things the cube reads and changes. The main program's views hand it a
// ZEL::Scene (sceneCubeCamera); other views (the plug-in dialogs) give
// their own camera through a subclass.
class CubeCamera {
public:
    virtual ~CubeCamera();

    // The viewport of the last frame (x, y, width, height).
    virtual Vec4i viewport() const = 0;
    // The extra rotation of the view, which the cube follows and turns.
    virtual Matrix& rotation() = 0;
    // Back to the unturned, unpanned view before a standard orientation.
    virtual void resetView() = 0;
    // Unit vector from the scene towards the viewer.
    virtual Vec3 viewDirection() const = 0;
    // Unit screen up and right directions in the scene.
    virtual void screenAxes(Vec3& upAxis, Vec3& rightAxis) const = 0;
};

// The camera of a scene (the scene outlives the result).
std::shared_ptr<CubeCamera> sceneCubeCamera(Scene* scene);

}  // namespace ZEL
