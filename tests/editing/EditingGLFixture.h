#pragma once

// A model scene drawn off screen with a plain operation manager joined to
// it, as the program has it: the manager sees the pointer and draws its
// handles. A test's own SetUp calls this one, then adds what it needs and
// starts the view.

#include "support/GLSceneFixture.h"

#include "app/editing/OperationManager.h"

#include <memory>

class EditingGLFixture : public GLSceneFixture {
protected:
    using GLSceneFixture::GLSceneFixture;

    void SetUp() override
    {
        GLSceneFixture::SetUp();
        if (IsSkipped())
            return;
        attachManager(std::make_shared<ZEL::OperationManager>(scene.get()));
    }

    // Frames of only the models and what the manager draws: no plate, no
    // feature edges.
    void leaveOutPlateAndEdges()
    {
        scene->showWorkPlane = false;
        scene->showFeatureEdge = false;
    }
};
