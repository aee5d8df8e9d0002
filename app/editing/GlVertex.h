#pragma once

#include <GL/glew.h>

#include "common/Vec.h"

namespace ZEL {

// Sends p as the next vertex of the primitive begun by glBegin (in double
// precision, as glVertex3d). GL.
inline void glVertex(const Vec3& p)
{
    glVertex3d(p.raw(0), p.raw(1), p.raw(2));
}

}  // namespace ZEL
