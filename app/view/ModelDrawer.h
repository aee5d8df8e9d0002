#pragma once

namespace ZEL {

class Model3D;

// Puts a model on the screen from its six vertex buffers (positions; flat,
// crease-aware and smooth normals; texture coordinates; feature-edge
// segments). The buffers are built lazily at the first draw after the model
// asked for a rebuild (Model3D::needsRebuild), the crease-aware and smooth
// normals only at the first draw that uses them, and drawn with
// fixed-function vertex arrays under the model transform.
//
// Colours, materials, line widths and blending are the caller's. Every
// function needs the view's OpenGL context current and the model-view
// matrix mode selected.
class ModelDrawer {
public:
    // Draw modes: normals of the crease-aware set (0), flat (1), or smooth
    // with the model's shader bound around the draw (2). Other modes draw
    // nothing.
    enum Mode { Crease = 0, Flat = 1, Shaded = 2 };

    // Which triangles a draw sends to the rasteriser. SeenOnly leaves out
    // those facing away from the eye where they cannot show: the buffers
    // hold outward shells (ModelBufferData::outwardShells), the model's box
    // lies wholly beyond the near plane of the projection in force (so the
    // eye is outside the model and no plane cuts it open), and polygons are
    // filled. The stencil comes out as with All at every sample, and so
    // does the outline found from it; the picture and depth too, but for
    // samples on a contour where a triangle facing away lies as near as the
    // one in front: All lets whichever came first win there, SeenOnly the
    // one in front. Otherwise every triangle is drawn, as with All.
    enum class Faces { All, SeenOnly };

    // Draws a visible model in the given mode under its transform and keeps
    // the model-view matrix in force in model.modelView. Face culling is
    // left as it was found.
    static void draw(Model3D& model, int mode, Faces faces = Faces::All);
    // Draws the feature edges of a visible model whose edges are shown.
    static void drawEdges(Model3D& model);

    // (Re)makes the buffers from the mesh and clears needsRebuild: those
    // of the positions, flat normals, texture coordinates (none when they
    // are all zero: the draw then gives every corner (0, 0)) and feature
    // edges at once, those of the crease-aware and the smooth normals at
    // the first draw in their mode (with the mesh unchanged since; a mesh
    // changed without a rebuild request is drawn with the flat normals of
    // its old picture then). A mesh without faces is left without buffers.
    static void buildBuffers(Model3D& model);
    // How many times buildBuffers() has run in this process: a cached
    // picture of the models' shapes is stale once it moves on.
    static unsigned long long buildCount();
    // Deletes the model's buffers and zeroes their names.
    static void deleteBuffers(Model3D& model);

    // The triangles in the given mode, in the current matrix (no model
    // transform); rebuilds first when needed.
    static void drawBuffers(Model3D& model, int mode);
    // The feature-edge segments in the current matrix; rebuilds first when
    // needed.
    static void drawLines(Model3D& model);

    // Deletes the buffers of models destroyed since the last call (see
    // GLGarbage). The scene calls it at the start of every paint.
    static void deleteQueuedBuffers();
};

}  // namespace ZEL
