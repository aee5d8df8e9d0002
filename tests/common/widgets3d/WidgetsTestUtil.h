/*
 * Shared helpers for the 3D widget tests. They include gtest assertion helpers that compare
 * vectors and 4×4 matrices within a tolerance and print both values on failure, and a way to
 * recover the screen's up direction from a camera's model-view matrix. A fixed table gives the
 * expected eye and up direction for each of the 26 cube regions, and pixel helpers count the
 * pixels of a rendered QImage that match a colour.
 */
#pragma once

#include "common/Matrix.h"
#include "common/Quaternion.h"
#include "common/Vec.h"
#include "common/view/Camera.h"
#include "common/view/Scene.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QString>

#include <cmath>

namespace widgets3d_test {

inline QString cubeFile()
{
    // The macro is expanded at compile time into a QString literal, so any build that includes
    // this header without defining it fails to compile.
    return QStringLiteral(TARVO_CUBE_FILE);
}

// A scene with nothing of its own to draw.
class BareScene : public ZEL::Scene {
public:
    // An empty override, so a camera or widget can be driven against a scene that contributes no
    // geometry of its own.
    void draw() override {}
};

inline ::testing::AssertionResult vecNear(const ZEL::Vec3& a, const ZEL::Vec3& b, double tol)
{
    // Compares the Euclidean length of the difference, not each axis on its own: (1,1,0) against
    // (0,0,0) is 1.414 apart, so it fails with a tol of 1.2 although each axis differs by only 1.
    if ((a - b).length() <= tol)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.raw(0) << ", " << a.raw(1) << ", "
                                         << a.raw(2) << ") vs (" << b.raw(0) << ", " << b.raw(1)
                                         << ", " << b.raw(2) << ")";
}

inline ::testing::AssertionResult matrixNear(const ZEL::Matrix& a, const ZEL::Matrix& b,
                                             double tol)
{
    // Walks the 16 values behind data() and stops at the first one out of tolerance. Writing the
    // test as !(diff <= tol) makes a NaN element count as a mismatch, which diff > tol would let
    // through.
    for (int i = 0; i < 16; ++i)
        if (!(std::fabs(a.data()[i] - b.data()[i]) <= tol))
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a.data()[i] << " vs " << b.data()[i];
    return ::testing::AssertionSuccess();
}

inline ZEL::Matrix axisAngle(const ZEL::Vec3& axis, double angle)
{
    // Builds the rotation through a quaternion, so the test matrices come from the same path as
    // the code under test.
    return ZEL::Quaternion::fromAxisAngle(axis, angle).toMatrix();
}

// The screen's up direction in model coordinates, from the captured
// model-view matrix (as viewDirection() gives the direction to the viewer).
inline ZEL::Vec3 screenUp(const ZEL::Camera& camera)
{
    // The conjugate reverses the view rotation, so the eye-space +Y axis is carried back into
    // model coordinates. Normalizing keeps the result a unit vector for vecNear.
    ZEL::Vec3 v = ZEL::Quaternion::fromMatrix(camera.modelViewMatrix)
                      .conjugate()
                      .toMatrix()
                      .rotateVector(ZEL::Vec3(0.0, 1.0, 0.0));
    v.normalize();
    return v;
}

// The standard view of every cube region: direction from the centre to the
// eye and the screen's up direction, in model coordinates.
struct RegionView {
    const char* name;
    // A unit vector from the cube's centre towards the viewer.
    ZEL::Vec3 eye;
    // Perpendicular to eye in each entry: for the right-back-bottom corner,
    // (0.5,0.5,-kS)·(0.5,0.5,kS) = 0.25+0.25-0.5 = 0.
    ZEL::Vec3 up;
};

// kS is 1/√2, so the edge directions such as (kS,kS,0) and the corner directions such as
// (0.5,0.5,kS) all have length 1 (0.25+0.25+0.5 = 1).
constexpr double kS = 0.7071067811865476;

inline const RegionView* regionViews()
{
    using ZEL::Vec3;
    // Holds 6 faces, then 8 corners, then 12 edges. The pointer carries no size, so callers must
    // loop to exactly 26.
    static const RegionView views[26] = {
        {"back face", Vec3(0, 1, 0), Vec3(0, 0, 1)},
        {"front face", Vec3(0, -1, 0), Vec3(0, 0, 1)},
        {"right face", Vec3(1, 0, 0), Vec3(0, 0, 1)},
        {"left face", Vec3(-1, 0, 0), Vec3(0, 0, 1)},
        {"bottom face", Vec3(0, 0, -1), Vec3(0, -1, 0)},
        {"top face", Vec3(0, 0, 1), Vec3(0, 1, 0)},
        {"right-back-bottom corner", Vec3(0.5, 0.5, -kS), Vec3(0.5, 0.5, kS)},
        {"left-back-bottom corner", Vec3(-0.5, 0.5, -kS), Vec3(-0.5, 0.5, kS)},
        {"left-back-top corner", Vec3(-0.5, 0.5, kS), Vec3(0.5, -0.5, kS)},
        {"right-back-top corner", Vec3(0.5, 0.5, kS), Vec3(-0.5, -0.5, kS)},
        {"right-front-bottom corner", Vec3(0.5, -0.5, -kS), Vec3(0.5, -0.5, kS)},
        {"left-front-bottom corner", Vec3(-0.5, -0.5, -kS), Vec3(-0.5, -0.5, kS)},
        {"left-front-top corner", Vec3(-0.5, -0.5, kS), Vec3(0.5, 0.5, kS)},
        {"right-front-top corner", Vec3(0.5, -0.5, kS), Vec3(-0.5, 0.5, kS)},
        {"right-back edge", Vec3(kS, kS, 0), Vec3(0, 0, 1)},
        {"left-back edge", Vec3(-kS, kS, 0), Vec3(0, 0, 1)},
        {"left-front edge", Vec3(-kS, -kS, 0), Vec3(0, 0, 1)},
        {"right-front edge", Vec3(kS, -kS, 0), Vec3(0, 0, 1)},
        {"right-bottom edge", Vec3(kS, 0, -kS), Vec3(kS, 0, kS)},
        {"left-bottom edge", Vec3(-kS, 0, -kS), Vec3(-kS, 0, kS)},
        {"left-top edge", Vec3(-kS, 0, kS), Vec3(kS, 0, kS)},
        {"right-top edge", Vec3(kS, 0, kS), Vec3(-kS, 0, kS)},
        {"back-bottom edge", Vec3(0, kS, -kS), Vec3(0, -kS, -kS)},
        {"back-top edge", Vec3(0, kS, kS), Vec3(0, -kS, kS)},
        {"front-top edge", Vec3(0, -kS, kS), Vec3(0, kS, kS)},
        {"front-bottom edge", Vec3(0, -kS, -kS), Vec3(0, -kS, kS)},
    };
    return views;
}

// Whether c is within tol of the colour (r, g, b) in every channel.
inline bool colourNear(const QColor& c, int r, int g, int b, int tol)
{
    // Alpha is ignored, and the bounds are inclusive: with tol 0, only an exact channel match
    // passes.
    return std::abs(c.red() - r) <= tol && std::abs(c.green() - g) <= tol &&
           std::abs(c.blue() - b) <= tol;
}

// Number of pixels of image within rect close to (r, g, b).
inline int countColour(const QImage& image, int x0, int y0, int w, int h, int r, int g, int b,
                       int tol)
{
    int n = 0;
    // The rectangle may reach past the image, since each pixel is checked with contains() first. A
    // w or h of 0 or less gives 0.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if (image.rect().contains(x, y) && colourNear(image.pixelColor(x, y), r, g, b, tol))
                ++n;
    return n;
}

}  // namespace widgets3d_test
