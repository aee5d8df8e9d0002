#pragma once

// A model scene drawn into the shared offscreen framebuffer (needs an X
// display: run under xvfb-run; without a GL context the test is skipped).
// Link tarvo_view and tarvo_testgl (and tarvo_editing to attach a manager).

#include <GL/glew.h>

#include "app/view/ModelScene.h"

#include "support/GLRequired.h"
#include "support/OffscreenGL.h"
#include "support/SettingsReset.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QSize>

#include <memory>

namespace ZEL {
class OperationManager;
}

// SetUp makes the context current, readies GLUT, resets the settings and
// makes the scene; a derived fixture then adds its models and calls
// startView(). TearDown lets go of the manager and the scene with the
// context current (they hold GL objects).
class GLSceneFixture : public ::testing::Test {
protected:
    // inAppFolder: the scene is made in the application folder, beside
    // data/, as the program runs (the orientation cube reads its mesh from
    // there); otherwise in the test's folder, where the cube stays empty.
    explicit GLSceneFixture(QSize viewSize, bool inAppFolder = false)
        : size(viewSize), inAppFolder(inAppFolder)
    {
    }

    void SetUp() override
    {
        if (!sharedGL().valid())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context");
        sharedGL().makeCurrent();
        OffscreenGL::ensureGlut();
        resetSettings();
        const QString previous = QDir::currentPath();
        if (inAppFolder)
            QDir::setCurrent(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
        scene = std::make_unique<ZEL::ModelScene>();
        QDir::setCurrent(previous);
    }

    void TearDown() override
    {
        if (!scene)
            return;
        sharedGL().makeCurrent();
        manager.reset();
        scene->operationManager.reset();
        scene.reset();
    }

    // Joins an operation manager to the scene (it then sees the pointer and
    // draws its handles).
    void attachManager(std::shared_ptr<ZEL::OperationManager> m)
    {
        manager = std::move(m);
        scene->operationManager = manager;
    }

    // Sizes the view (binding the target at that size) and readies GL.
    void startView(QSize viewSize)
    {
        size = viewSize;
        sharedGL().bindTarget(size);
        scene->initializeGL();
        scene->resizeGL(size.width(), size.height());
    }
    void startView() { startView(size); }

    // Draws one frame and returns it, top row first.
    QImage frame(OffscreenGL::Alpha alpha = OffscreenGL::Alpha::Opaque)
    {
        sharedGL().makeCurrent();
        sharedGL().bindTarget(size);
        scene->paintGL();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        return sharedGL().grabTarget(alpha);
    }

    QSize size;
    bool inAppFolder = false;
    std::unique_ptr<ZEL::ModelScene> scene;
    std::shared_ptr<ZEL::OperationManager> manager;
};
