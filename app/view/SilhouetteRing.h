#pragma once

#include <GL/glew.h>

#include "common/AABB.h"
#include "common/Matrix.h"
#include "common/Vec.h"

#include <QRect>
#include <QSize>

#include <memory>

class QGLFramebufferObject;

namespace ZEL {

class Camera;
class GLShader;

// The ring around the models' silhouettes, found on the screen instead of
// by drawing every model a second time as a shell pushed outwards: the
// model passes mark each model's pixels in the stencil (mark), and draw()
// widens the marks by the ring's width over the pixels no model covers. Its
// cost is a few passes over the screen, however many triangles the models
// have.
//
// Stencil: each model sets the bit of its kind and leaves the others, so
// the stencil stays 0 exactly where no model was drawn, as a pass that
// counts fragments would leave it.
//
// Every function needs the GL context current; the ring must go while it
// is.
class SilhouetteRing {
public:
    // Stencil bits of the model passes.
    enum Kind : GLuint {
        NoRing = 1,    // drawn, but without a ring of its own
        Plain = 2,     // the plain ring
        Selected = 4,  // the selected ring
    };
    static constexpr GLuint kAllKinds = NoRing | Plain | Selected;

    // A ring: width in pixels (0 for none) and colour.
    struct Style {
        double width = 0.0;
        Vec4 colour;
    };

    SilhouetteRing();
    ~SilhouetteRing();

    SilhouetteRing(const SilhouetteRing&) = delete;
    SilhouetteRing& operator=(const SilhouetteRing&) = delete;

    // Turns the stencil test on and makes the following draws set kind's
    // bit wherever they draw a fragment, whether it passes the depth test
    // or not. End a model pass with endMarking().
    static void mark(Kind kind);
    // Lets the stencil write every bit again (a stencil clear honours the
    // write mask) and turns the stencil test off.
    static void endMarking();

    // Draws both rings into the bound framebuffer (a view of viewSize,
    // viewport at the origin) over the pixels whose stencil is 0, around
    // the marks inside region (window pixels; marks outside it get no
    // ring). Leaves the bindings, matrices and enables as it found them.
    // False, with nothing drawn, when the stencil cannot be read this way
    // (no framebuffer object or program can be made, or the framebuffer's
    // stencil cannot be copied): the caller draws the ring otherwise.
    bool draw(QSize viewSize, QRect region, const Style& plain, const Style& selected);

    // The window rectangle of a view of viewSize that holds box, given in
    // the coordinates that modelView takes to the eye, once projected; the
    // whole view when part of the box lies at or behind the eye. Empty for
    // an empty box.
    static QRect screenBox(const MatrixF& modelView, const Matrix& projection, const AABB& box,
                           QSize viewSize);

    // The width in pixels that `fraction` times the camera's distance spans
    // across the line of sight at the camera's centre, from the matrices
    // and the view height of the last frame (Camera::apply or
    // computeFrame).
    static double pixelsAcross(const Camera& camera, double fraction);

private:
    bool ensureTargets(QSize viewSize);
    bool ensurePrograms(int reach);
    // The passes, each over the pixels of area: the marks from the copied
    // stencil into the mask's colour, the distances along the rows, and
    // the ring into the frame.
    void drawMask(const QRect& area) const;
    void drawRows(const QRect& area);
    void drawRing(const QRect& area, const Style& plain, const Style& selected);

    // Colour: the marks; depth and stencil: the frame's stencil copied.
    std::unique_ptr<QGLFramebufferObject> mask;
    // Colour: the distances along the rows.
    std::unique_ptr<QGLFramebufferObject> rows;
    // The two passes, made for `reach` pixels.
    std::unique_ptr<GLShader> rowsProgram;
    std::unique_ptr<GLShader> ringProgram;
    int reach = 0;
    bool programsFailed = false;
};

}  // namespace ZEL
