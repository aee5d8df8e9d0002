/*
 * Keeps the unfold view's camera for fixed-function OpenGL. setupModelView builds the model-view
 * from gluLookAt, the accumulated rotation and the pan, and records the matrices and viewport it
 * used. pickRay can then unproject window points later without a GL call. rotate folds each turn
 * into the stored column-major rotation, which takes effect at the next setupModelView.
 */
#include "plugins/unfold/view/Camera.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

namespace ZEL {

namespace {

std::array<double, 16> identity()
{
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

// a * b, column-major.
std::array<double, 16> multiply(const std::array<double, 16>& a, const std::array<double, 16>& b)
{
    // Zero start is needed because each entry is accumulated with +=.
    std::array<double, 16> r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

}  // namespace

Camera::Camera()
    : eye(0, -200, 200), centre(0, 0, 0), up(0, 0, 1), rotation(identity()), pan(0, 0, 0)
{
}

void Camera::setupModelView()
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glPushMatrix();
    gluLookAt(eye.raw(0), eye.raw(1), eye.raw(2), centre.raw(0), centre.raw(1), centre.raw(2),
              up.raw(0), up.raw(1), up.raw(2));
    // Matrices act on vertices right to left, so the pan moves the scene in its own coordinates
    // before the rotation turns it.
    glMultMatrixd(rotation.data());
    glTranslated(pan.raw(0), pan.raw(1), pan.raw(2));
    // With w = 0 both lights are directions, and they are set after the camera transform, so they
    // turn and move with the scene.
    const GLfloat light0[4] = {1.4f, -1.0f, 1.8f, 0.0f};
    const GLfloat light1[4] = {-1.0f, 1.5f, 0.0f, 0.0f};
    glLightfv(GL_LIGHT0, GL_POSITION, light0);
    glLightfv(GL_LIGHT1, GL_POSITION, light1);
    // The matrices are read back here because pickRay runs later, outside painting.
    glGetDoublev(GL_MODELVIEW_MATRIX, modelView.data());
    glGetDoublev(GL_PROJECTION_MATRIX, projection.data());
    glGetIntegerv(GL_VIEWPORT, viewport.data());
    captured = true;
}

double Camera::distance() const
{
    return norm(eye - centre);
}

bool Camera::pickRay(int x, int y, Vec3& origin, Vec3& direction) const
{
    if (!captured)
        return false;
    double near[3], far[3];
    if (!gluUnProject(x, y, 0.2, modelView.data(), projection.data(), viewport.data(), &near[0],
                      &near[1], &near[2])
        || !gluUnProject(x, y, 1.0, modelView.data(), projection.data(), viewport.data(), &far[0],
                         &far[1], &far[2]))
        return false;
    origin = Vec3(near[0], near[1], near[2]);
    direction = Vec3(far[0] - near[0], far[1] - near[1], far[2] - near[2]);
    return true;
}

void Camera::rotate(const Vec3& axis, double angle)
{
    Vec3 a = axis;
    if (a.normalizeLength() < 1.0 || angle == 0.0)
        return;
    // This is the standard rotation about the unit axis (x, y, z), written column by column.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double x = a.raw(0), y = a.raw(1), z = a.raw(2);
    const std::array<double, 16> turn = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                                         t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                                         t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                                         0,                 0,                 0,                 1};
    // Multiplying on the right applies the new turn in scene coordinates, before the earlier
    // rotation.
    rotation = multiply(rotation, turn);
}

}  // namespace ZEL
