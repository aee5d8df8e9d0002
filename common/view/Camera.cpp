/*
 * Builds the view and projection matrices for a 3D view in two ways. setViewport() and apply()
 * load them into OpenGL and captureMatrices() reads them back. projectionFor(), viewMatrix() and
 * computeFrame() build the same matrices without a context. Either path fills the viewport,
 * projectionMatrix and modelViewMatrix copies that the projection queries and tilt() read. zoom,
 * turn, tilt and home only change fields, so they show in the copies at the next apply() or
 * computeFrame().
 */
#include "common/view/Camera.h"

#include "common/view/StateDigest.h"

#include "common/Quaternion.h"
#include "common/view/ViewMath.h"

#include <GL/glew.h>
#include <GL/glu.h>

namespace ZEL {

namespace {

// Orthographic views show 1370 / (2 * distance) pixels per model unit.
constexpr double kOrthoPixelsPerDistance = 1370.0;
constexpr double kOrthoDepth = 1000.0;
constexpr double kFieldOfView = 45.0;
constexpr double kNearPlane = 0.01;
constexpr double kFarPlaneFactor = 5.0;

}  // namespace

Camera::Camera()
    : eye(0.0, -200.0, 200.0),
      homeEye(0.0, -200.0, 200.0),
      center(0.0, 0.0, 0.0),
      up(0.0, 0.0, 1.0),
      viewport(0, 0, 0, 0)
{
}

double Camera::distance() const
{
    return (eye - center).length();
}

bool Camera::setOrthographic(bool flag)
{
    orthographic = flag;
    return flag;
}

Matrix Camera::projectionFor(int w, int h) const
{
    const double d = distance();
    if (orthographic) {
        // Half-extents are w*f by h*f, so w pixels span 2*w*f units. Example: distance 274 gives f
        // = 0.2, and an 800-pixel width spans -160 to 160, which is 2.5 pixels per unit, or 1370 /
        // (2 * 274).
        const double f = d / kOrthoPixelsPerDistance;
        return orthoMatrix(-w * f, w * f, -h * f, h * f, -kOrthoDepth, kOrthoDepth);
    }
    return perspectiveMatrix(kFieldOfView, static_cast<double>(w) / static_cast<double>(h),
                             kNearPlane, kFarPlaneFactor * d);
}

Matrix Camera::viewMatrix() const
{
    // Read right to left: a point is first moved by pan, then by rotation, then by the look-at
    // transform.
    return lookAtMatrix(eye, center, up) * rotation * translationMatrix(pan);
}

void Camera::computeFrame(int w, int h)
{
    width = w;
    height = h;
    computeFrame();
}

void Camera::computeFrame()
{
    viewport = Vec4i(0, 0, width, height);
    projectionMatrix = projectionFor(width, height);
    modelViewMatrix = viewMatrix();
}

void Camera::setViewport(int w, int h)
{
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Uses the distance at call time. apply() calls this every frame, so the projection and far
    // plane keep up with zoom and with the orthographic flag.
    const double d = distance();
    if (orthographic) {
        const double f = d / kOrthoPixelsPerDistance;
        glOrtho(-w * f, w * f, -h * f, h * f, -kOrthoDepth, kOrthoDepth);
    } else {
        gluPerspective(kFieldOfView, static_cast<double>(w) / static_cast<double>(h), kNearPlane,
                       kFarPlaneFactor * d);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    width = w;
    height = h;
}

void Camera::apply()
{
    setViewport(width, height);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Pushes a copy of the identity, so the look-at, rotation and pan below build on it and
    // popMatrix() returns to identity.
    glPushMatrix();
    gluLookAt(eye.raw(0), eye.raw(1), eye.raw(2), center.raw(0), center.raw(1), center.raw(2),
              up.raw(0), up.raw(1), up.raw(2));
    glMultMatrixd(rotation.data());
    glTranslated(pan.raw(0), pan.raw(1), pan.raw(2));
    captureMatrices();
}

void Camera::popMatrix()
{
    glPopMatrix();
}

void Camera::captureMatrices()
{
    GLint vp[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, vp);
    viewport = Vec4i(vp[0], vp[1], vp[2], vp[3]);
    glGetDoublev(GL_PROJECTION_MATRIX, projectionMatrix.data());
    glGetDoublev(GL_MODELVIEW_MATRIX, modelViewMatrix.data());

    // Directional lights set under the complete model-view matrix: their
    // directions are fixed in model coordinates and turn with the models.
    const GLfloat light0[4] = {7.0f, -5.0f, 8.0f, 0.0f};
    const GLfloat light1[4] = {5.0f, -6.0f, 7.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
}

Vec3 Camera::viewDirection() const
{
    // The conjugate undoes the model-view's rotation and turns eye-space axes into model axes;
    // translation plays no part. With an identity model-view the result is (0, 0, 1).
    const Matrix toModel = Quaternion::fromMatrix(modelViewMatrix).conjugate().toMatrix();
    Vec3 v = toModel.rotateVector(Vec3(0.0, 0.0, 1.0));
    v.normalize();
    return v;
}

void Camera::pickRay(int x, int y, Vec3& origin, Vec3& direction) const
{
    Vec3 near;
    Vec3 far;
    if (!unprojectPoint(Vec3(x, y, 0.2), near) || !unprojectPoint(Vec3(x, y, 1.0), far)) {
        // A view that cannot be inverted has no ray at all.
        origin = Vec3();
        direction = Vec3();
        return;
    }
    origin = near;
    direction = far - near;
}

Vec3 Camera::project(const Vec3& p) const
{
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    const GLint vp[4] = {viewport.raw(0), viewport.raw(1), viewport.raw(2), viewport.raw(3)};
    if (gluProject(p.raw(0), p.raw(1), p.raw(2), modelViewMatrix.data(), projectionMatrix.data(),
                   vp, &wx, &wy, &wz) != GL_TRUE)
        return Vec3();
    return Vec3(wx, wy, wz);
}

Vec3 Camera::unproject(const Vec3& win) const
{
    Vec3 p;
    // The flag is not needed: unprojectPoint already sets p to zero on failure.
    unprojectPoint(win, p);
    return p;
}

bool Camera::unprojectPoint(const Vec3& win, Vec3& out) const
{
    GLdouble ox = 0.0, oy = 0.0, oz = 0.0;
    const GLint vp[4] = {viewport.raw(0), viewport.raw(1), viewport.raw(2), viewport.raw(3)};
    if (gluUnProject(win.raw(0), win.raw(1), win.raw(2), modelViewMatrix.data(),
                     projectionMatrix.data(), vp, &ox, &oy, &oz) != GL_TRUE) {
        out = Vec3();
        return false;
    }
    out = Vec3(ox, oy, oz);
    return true;
}

Vec3 Camera::toNormalizedDevice(const Vec3& p) const
{
    const Vec4 v = projectionMatrix.transform(
        modelViewMatrix.transform(Vec4(p.raw(0), p.raw(1), p.raw(2), 1.0)));
    return Vec3(v.raw(0) / v.raw(3), v.raw(1) / v.raw(3), v.raw(2) / v.raw(3));
}

bool Camera::zoom(double factor)
{
    const double d = distance() * factor;
    // The test is negated so that a NaN distance also fails. Example: the home eye is about 282.8
    // from the centre. Factor 1.1 gives about 311 and moves the eye; factor 4 gives about 1131 and
    // leaves it, as does any factor of zero or below.
    if (!(d > 10.0 && d < 1000.0))
        return false;
    eye = center + (eye - center) * factor;
    return true;
}

void Camera::home()
{
    center = Vec3(0.0, 0.0, 0.0);
    up = Vec3(0.0, 0.0, 1.0);
    eye = homeEye;
    rotation.setIdentity();
    pan = Vec3(0.0, 0.0, 0.0);
}

void Camera::turn(double angle)
{
    // Multiplying on the right applies the new turn to the panned point before the earlier
    // rotation, so the turn is about the model's own z axis.
    rotation *= Quaternion::fromAxisAngle(Vec3(0.0, 0.0, 1.0), angle).toMatrix();
}

void Camera::tilt(double angle)
{
    const Matrix toModel = Quaternion::fromMatrix(modelViewMatrix).conjugate().toMatrix();
    // Maps screen x into the space rotation acts on. The axis comes from the captured matrix, so
    // several tilts between two frames share one axis.
    Vec3 axis = toModel.rotateVector(Vec3(1.0, 0.0, 0.0));
    axis.normalize();
    rotation *= Quaternion::fromAxisAngle(axis, angle).toMatrix();
}

void Camera::addTo(StateDigest& digest) const
{
    // The order of the values is part of the fingerprint. The viewport, the captured matrices and
    // homeEye are left out.
    digest.addAll(eye.data(), 3).addAll(center.data(), 3).addAll(up.data(), 3);
    digest.addAll(pan.data(), 3).addAll(rotation.data(), 16);
    digest.add(width).add(height).add(orthographic);
}

}  // namespace ZEL
