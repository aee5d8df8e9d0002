#pragma once

#include "common/Matrix.h"
#include "common/Vec.h"

namespace ZEL {

// The matrices of OpenGL's fixed-function helpers, computed in double
// precision without a GL context. Each returns what the named GL/GLU call
// would multiply onto the current matrix; where that call would refuse its
// arguments (and leave the matrix alone), the identity is returned.

// gluLookAt(eye, center, up).
Matrix lookAtMatrix(const Vec3& eye, const Vec3& center, const Vec3& up);

// gluPerspective(fovyDegrees, aspect, zNear, zFar).
Matrix perspectiveMatrix(double fovyDegrees, double aspect, double zNear, double zFar);

// glOrtho(left, right, bottom, top, zNear, zFar).
Matrix orthoMatrix(double left, double right, double bottom, double top, double zNear,
                   double zFar);

// glTranslated(t).
Matrix translationMatrix(const Vec3& t);

// The orbit rule shared by the trackball and the orientation cube's drag.
// A vertical drag of dy pixels tilts the view about the horizontal axis
// across it by tiltFactor * |upAxis * dy| (upAxis and rightAxis are the
// screen's axes on the drag plane, viewDirection the camera's); a tilt that
// would pass over the top or under the bottom (|z of up x right| beyond
// 0.995, moving further) is refused. Then the view turns by turnAngle about
// the world z axis. Both turns are multiplied onto rotation.
void orbitRotation(Matrix& rotation, const Vec3& viewDirection, const Vec3& upAxis,
                   const Vec3& rightAxis, double dy, double tiltFactor, double turnAngle);

}  // namespace ZEL
