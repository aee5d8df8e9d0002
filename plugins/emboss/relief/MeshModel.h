#pragma once

#include "common/OMesh.h"

#include <QImage>
#include <QRgb>

#include <memory>

namespace ZEL {

// A picture turned into a solid whose thickness follows each pixel's grey
// level. Lengths are in tenths of a millimetre, and so is the built mesh.
//
// Use: set the picture, the four sizes and the two flags, optionally
// smoothImage() once, then build() and computeHeights() in this order.
// Vertex (r, c) of the picture grid has index r * columns + c; the
// subclasses add their own vertices after the grid.
class MeshModel {
public:
    // scale is the plug-in's interface scale: the picture limit is
    // 600 * scale pixels on the larger side, and the starting values
    // (always replaced before a build) are multiplied by it.
    explicit MeshModel(double scale = 1.0);
    virtual ~MeshModel();

    MeshModel(const MeshModel&) = delete;
    MeshModel& operator=(const MeshModel&) = delete;

    // Makes a new mesh (the previous one is released, not reused) and adds
    // the topology; positions are placeholders until computeHeights().
    virtual void build();
    virtual void buildTopology(int columns, int rows, bool outside) = 0;
    // Writes every vertex position from the picture and the sizes.
    virtual void computeHeights();

    void setWidth(const int& tenths) { width = tenths; }
    void setHeight(const int& tenths) { height = tenths; }
    void setDepth(const int& tenths) { depth = tenths; }
    void setBase(const int& tenths) { base = tenths; }
    void setDarkerIsHigher(bool flag) { darkerIsHigher = flag; }
    void setImageOutside(bool flag) { imageOutside = flag; }

    // Stores the shared picture. A picture larger than the limit on its
    // larger side is replaced, inside the shared object, by a copy scaled
    // (fast, aspect ratio not kept) to fit; columns and rows then follow the
    // picture. A null pointer is stored and leaves columns and rows.
    void setImage(const std::shared_ptr<QImage>& picture);
    std::shared_ptr<QImage> image() const { return picture; }
    std::shared_ptr<OMesh> mesh() const { return built; }

    int columnCount() const { return columns; }
    int rowCount() const { return rows; }
    double interfaceScale() const { return scale; }

    // Largest picture side the model keeps, in pixels.
    int pictureLimit() const;

    // Size a picture of w x h pixels has once setImage() has reduced it.
    static QSize reducedSize(int w, int h, int limit);

    // Smooths the picture in place: degree 1 one pass, 2 three passes, 0 or
    // no picture nothing. Each pass visits columns left to right and in each
    // column rows top to bottom; a pixel becomes the truncated mean of its
    // eight neighbours per colour channel (a neighbour outside the picture is
    // taken from the pixel's own row or column), opaque. Pixels visited
    // earlier in the same pass count with their new values.
    void smoothImage(int degree);

    // Grey level of an ARGB pixel: 255 when fully transparent, otherwise
    // (11 R + 16 G + 5 B) / 32; negated for darker-is-higher.
    int greyValue(QRgb pixel) const;

protected:
    // The picture as 32-bit ARGB rows, for the height pass.
    QImage argbPicture() const;

    void buildGrid(int columns, int rows, bool outside);
    // Adds (a, b, c), or (a, c, b) when outside is false.
    void addTriangle(int a, int b, int c, bool outside);
    // Triangles (a, b, c) and (a, c, d).
    void addQuad(int a, int b, int c, int d, bool outside);
    void reserve(int vertices, int faces);

    double width;
    double height;
    double base;
    double depth;
    int rows;
    int columns;
    std::shared_ptr<OMesh> built;
    std::shared_ptr<QImage> picture;
    bool imageOutside = true;
    bool darkerIsHigher = false;

private:
    double scale;
};

}  // namespace ZEL
