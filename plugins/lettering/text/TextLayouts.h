#pragma once

#include "common/OMesh.h"
#include "plugins/lettering/text/TextDesign.h"

#include <QFont>
#include <QString>

namespace ZEL::Trelsim {

// The four layouts of a text model and its support plate. pi is written
// 3.141592653 and pi / 2 1.5707963265 throughout, as the stored designs
// were made with.
class TextLayouts {
public:
    // File of the pen body, in the application folder (see
    // applicationDataPath).
    static QString penBodyPath();

    // Fills mesh with the design's text model: the flat text (Normal),
    // standing round a circle (StraightCircle), lying along a circle
    // (LayCircle), each then fitted to 0.8 x the pixel size; or placed on
    // the pen body (PenBody), in the pen body's own units. The font gives
    // family, bold and italic.
    //
    // False with a message in error when the design is refused: a text whose
    // drawing would pass TextMeshBuilder::maxRasterPixels, a pen body that
    // is missing or broken (the message names the file). A text without ink
    // is no error: true, and the mesh has no faces.
    static bool generate(const TextDesign& design, const QFont& font, OMesh& mesh,
                         QString* error = nullptr);

    // The flat extruded text of size x, with a support plate of depth
    // trunc(0.2 x) when asked. False when the pipeline left no face.
    static bool buildFlatText(const QString& text, const QFont& font, double x, OMesh& mesh,
                              bool support);

    // Letters standing upright round the z axis at radius r over the arc (in
    // radians); the layout size is S.
    static void bendStraightCircle(OMesh& mesh, double size, int radius, double arc, bool inner);
    // Letters lying flat along a circle of radius r, centred on -y.
    static void bendLayCircle(OMesh& mesh, double size, int radius, double arc, bool inner);

    // Reads and checks the pen body and places it centred in x and y with z
    // from 0 to its height. False (penBody empty) when the file is missing,
    // not a mesh, without faces or without extent.
    static bool readPenBody(const QString& path, OMesh& penBody);

    // The text on the pen body (which must have been read): the text built
    // at 0.6 h, moved to start 8 units from the body's end and split into a
    // raised and a lowered layer inside the band |y| < 0.4 h.
    static bool buildPenBodyText(const QString& text, const QFont& font, OMesh& mesh,
                                 bool support, const OMesh& penBody);
    static void placeOnPenBody(OMesh& mesh, int a, int b, int c);

    // A plate of depth d under the letters: the x-y box of the mesh, from
    // 0.1 above its lowest point, appended (not united).
    static void addSupportPlate(OMesh& mesh, int depth);

    // Appends source's vertices and faces to target, in order.
    static void appendMesh(const OMesh& source, OMesh& target);

    // Reverses every face's vertex order; vertices keep their order.
    static void flipFaces(OMesh& mesh);
};

}  // namespace ZEL::Trelsim
