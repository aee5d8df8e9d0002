#pragma once

#include "common/view/EventHandler.h"

namespace ZEL {

class Camera;

// An event handler that moves a camera. A scene forwards input to its
// manipulator only while enabled is set.
class Manipulator : public EventHandler {
public:
    explicit Manipulator(Camera* camera) : camera(camera) {}

    bool enabled = true;
    Camera* camera;  // not owned
};

}  // namespace ZEL
