#pragma once

#include "common/OMesh.h"
#include "plugins/triwrap/PlanarTypes.h"

#include <QFont>
#include <QImage>
#include <QString>

namespace ZEL::Trelsim {

// Text to a closed slab of letters: the text is drawn into a picture with a
// 150-pixel font, its ink pixels become a grid of triangles, spikes are
// trimmed, the outline is smoothed, re-triangulated with its holes, scaled
// and extruded. Coordinates are pixels (x right, y up) until the scaling.
class TextMeshBuilder {
public:
    // Pixel size the text is drawn at.
    static constexpr int glyphPixels = 150;
    // Largest picture the pipeline draws (width x height); longer texts are
    // refused before anything is drawn.
    static constexpr qint64 maxRasterPixels = 10'000'000;

    // L x 150 by (N + 1) x 150 pixels: L the characters of the longest line,
    // N the number of lines ("\n" separates them; empty lines count).
    static QSize imageSize(const QString& text);
    static qint64 rasterPixels(const QString& text);

    // White picture (RGB888) of imageSize with the whole text drawn in black,
    // in the font at pixel size 150, centred in the picture.
    static QImage renderText(const QString& text, const QFont& font);

    // Clears mesh and fills it with one vertex per ink pixel (R + G + B below
    // 765) at (column, row counted from the bottom, 0), numbered row by row
    // from the bottom, and triangles between neighbouring ink pixels, all
    // anticlockwise seen from +z. Updates the normals. True when the mesh has
    // a face.
    static bool gridMesh(const QImage& image, OMesh& mesh);

    // renderText then gridMesh; always true.
    static bool renderTextImage(const QString& text, const QFont& font, OMesh& mesh);

    // Drops every face with two consecutive boundary edges whose shared
    // vertex has more than two neighbours; vertices stay, in order.
    static void removeSpikes(OMesh& mesh);

    // The boundary loops of the mesh, each walked along the outgoing
    // boundary half-edges from its first vertex in index order, and a hole
    // marker for every loop that gives one (see FilledShapeMesh). A walk
    // that reaches a vertex whose outgoing half-edge has a face writes the
    // line "Error" on standard output and keeps the loop found so far.
    static void outlineLoops(OMesh& mesh, OutlineList& loops, PointList& holes);

    // The whole pipeline for size x: ink height x / 0.6, centred at the
    // origin, extruded by x truncated. False (mesh without faces) when no
    // outline remains, or the ink has no height.
    static bool buildTextMesh(const QString& text, const QFont& font, double x, OMesh& mesh);

    // The pipeline from the grid mesh on, for a drawn picture.
    static bool buildFromImage(const QImage& image, double x, OMesh& mesh);

    // Moves the flat layer by depth along the normal of face 0, puts a copy
    // with reversed faces where it was and joins the two by two triangles
    // along every boundary edge. Updates the normals. A mesh without faces
    // is left alone.
    static void extrudeMesh(OMesh& mesh, int depth);
};

}  // namespace ZEL::Trelsim
