/*
 * Keeps the projection and modelview matrices of a camera for fixed-function OpenGL. apply sets
 * the viewport and perspective in the current GL context and builds the modelview from eye, centre
 * and up, then the rotation and the pan. It then reads the matrices back from GL. computeMatrices
 * builds the same product without GL calls. unprojectRay and worldUpVector use only the stored
 * matrices, so after the view changes one of the two must run first.
 */
#include "plugins/scenegraph/Camera.h"

#include "common/Quaternion.h"
#include "common/view/ViewMath.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace ZEL {
namespace SceneGraph {

namespace {

// In degrees, as gluPerspective takes it.
constexpr double FieldOfView = 45.0;
constexpr double NearPlane = 0.1;
// The far plane follows the eye distance: an eye 10 from the centre puts it at 50.
constexpr double FarFactor = 5.0;

// A view of no height would give an infinite aspect.
double aspectOf(int w, int h)
{
    return h > 0 ? static_cast<double>(w) / h : 1.0;
}

}  // namespace

double Camera::distance() const
{
    return (eye - center).length();
}

void Camera::setViewport(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Because the far plane is recomputed on each call, zooming changes the depth range.
    gluPerspective(FieldOfView, aspectOf(w, h), NearPlane, FarFactor * distance());
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    width = w;
    height = h;
}

void Camera::apply()
{
    // Reuses the stored size, so setViewport must have been given one before.
    setViewport(width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    gluLookAt(eye.raw(0), eye.raw(1), eye.raw(2), center.raw(0), center.raw(1), center.raw(2),
              up.raw(0), up.raw(1), up.raw(2));
    glMultMatrixd(rotationMatrix.data());
    glTranslated(pan.raw(0), pan.raw(1), pan.raw(2));
    // Reads back what GL now holds, so the stored matrices match what is drawn.
    captureMatrices();
}

void Camera::captureMatrices()
{
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    for (int i = 0; i < 4; ++i)
        viewport.raw(i) = vp[i];
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelviewMatrix.data());
}

void Camera::computeMatrices(int w, int h)
{
    width = w;
    height = h;
    viewport = Vec4i(0, 0, w, h);
    projectionMatrix
        = perspectiveMatrix(FieldOfView, aspectOf(w, h), NearPlane, FarFactor * distance());
    // Same order as the GL calls in apply: look-at, then rotation, then pan.
    modelviewMatrix = lookAtMatrix(eye, center, up) * rotationMatrix * translationMatrix(pan);
}

void Camera::unprojectRay(int x, int y, Vec3& origin, Vec3& direction) const
{
    const GLint vp[4] = {viewport.raw(0), viewport.raw(1), viewport.raw(2), viewport.raw(3)};
    Vec3 nearPoint;
    Vec3 farPoint;
    // The origin is taken at window depth 0.2, not 0. The direction runs to depth 1 and is not
    // normalised.
    const bool ok = gluUnProject(x, y, 0.2, modelviewMatrix.data(), projectionMatrix.data(), vp,
                                 &nearPoint.raw(0), &nearPoint.raw(1), &nearPoint.raw(2))
                        == GL_TRUE
                    && gluUnProject(x, y, 1.0, modelviewMatrix.data(), projectionMatrix.data(), vp,
                                    &farPoint.raw(0), &farPoint.raw(1), &farPoint.raw(2))
                           == GL_TRUE;
    // If either unprojection fails, both results are zero vectors.
    if (!ok) {
        origin = Vec3();
        direction = Vec3();
        return;
    }
    origin = nearPoint;
    direction = farPoint - nearPoint;
}

Vec3 Camera::worldUpVector() const
{
    // The conjugate of the modelview's rotation is its inverse, so up is taken from eye space into
    // world space.
    const Matrix inverse = Quaternion::fromMatrix(modelviewMatrix).conjugate().toMatrix();
    return inverse.rotateVector(up).normalize();
}

}  // namespace SceneGraph
}  // namespace ZEL
