#include <GL/glew.h>

#include "app/view/FramebufferGuard.h"

#include "support/GLRequired.h"
#include "support/OffscreenGL.h"

#include <gtest/gtest.h>

#include <QGLFramebufferObject>

#include <memory>

using ZEL::FramebufferGuard;

namespace {

class FramebufferGuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sharedGL().valid())
            SKIP_OR_FAIL_WITHOUT_GL("no OpenGL context");
        sharedGL().makeCurrent();
        sharedGL().bindTarget(QSize(32, 32));
        target = static_cast<GLint>(sharedGL().targetId());
        ASSERT_NE(target, 0);
        ASSERT_EQ(FramebufferGuard::current(), target);
    }

    GLint target = 0;
};

// A pass that makes its framebuffer objects on the way (as the shadow,
// cover and pick passes do on their first frame) still ends on the target
// the frame is drawn into, although Qt binds another one while making them.
TEST_F(FramebufferGuardTest, RestoresTheOuterTargetAcrossCreationAndNesting)
{
    std::unique_ptr<QGLFramebufferObject> outer;
    std::unique_ptr<QGLFramebufferObject> inner;
    {
        FramebufferGuard pass;
        outer = std::make_unique<QGLFramebufferObject>(8, 8);
        ASSERT_TRUE(pass.bind(*outer));
        EXPECT_EQ(FramebufferGuard::current(), static_cast<GLint>(outer->handle()));
        {
            FramebufferGuard nested;
            inner = std::make_unique<QGLFramebufferObject>(4, 4);
            ASSERT_TRUE(nested.bind(*inner));
            EXPECT_EQ(FramebufferGuard::current(), static_cast<GLint>(inner->handle()));
        }
        EXPECT_EQ(FramebufferGuard::current(), static_cast<GLint>(outer->handle()));
        // Binding another object in the same pass releases the first.
        ASSERT_TRUE(pass.bind(*inner));
        EXPECT_FALSE(outer->isBound());
    }
    EXPECT_EQ(FramebufferGuard::current(), target);
}

}  // namespace
