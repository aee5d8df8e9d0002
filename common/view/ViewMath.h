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

}  // namespace ZEL
