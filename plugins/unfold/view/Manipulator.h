#pragma once

#include "plugins/unfold/view/EventHandler.h"

#include <memory>

namespace ZEL {

class Camera;

// An input handler that moves a camera; enabled from construction.
class Manipulator : public EventHandler {
public:
    explicit Manipulator(std::shared_ptr<Camera> camera) : camera(std::move(camera)) {}

    std::shared_ptr<Camera> camera;
    bool enabled = true;
};

}  // namespace ZEL
