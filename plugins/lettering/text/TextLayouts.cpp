/*
 * Turns a text design into a triangle mesh in one of four layouts. generate first checks the
 * drawing size. It then either reads the pen body file and places the text on it, or builds flat
 * extruded text through TextMeshBuilder. For the two circle layouts it rotates, centres and scales
 * that text and wraps it round the z axis, then fits the result to a size taken from the pixel
 * size. The helpers keep no state of their own. appendMesh, flipFaces and readPenBody rebuild
 * faces from copied vertex indices, which works because vertices are added to the new mesh in
 * index order.
 */
#include "plugins/lettering/text/TextLayouts.h"

#include "common/ApplicationDataPath.h"
#include "common/Quaternion.h"
#include "common/meshfile/LibraryStl.h"
#include "plugins/lettering/text/MeshBox.h"
#include "plugins/lettering/text/TextMeshBuilder.h"

#include <OpenMesh/Core/IO/MeshIO.hh>
#include <OpenMesh/Core/Mesh/PolyMesh_ArrayKernelT.hh>

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <vector>

namespace ZEL::Trelsim {

namespace {

constexpr double kPi = 3.141592653;
constexpr double kHalfPi = 1.5707963265;

using VH = OMesh::VertexHandle;

// One matrix is built and applied to every vertex, so the mesh turns about the origin, not about
// its own centre.
void rotateAll(OMesh& mesh, const Vec3& axis, double angle)
{
    const Matrix m = Quaternion::fromAxisAngle(axis, angle).toMatrix();
    for (auto v : mesh.vertices())
        mesh.set_point(v, m.rotateVector(mesh.point(v)));
}

// Every vertex p becomes (p - box centre) x size / largest extent.
void centreAndScale(OMesh& mesh, double size)
{
    const AABB box = meshBox(mesh);
    const double largest = largestExtent(box);
    // An empty or flat mesh gives 0 (a NaN also fails the test), and the mesh is left as it is
    // instead of dividing by it. Example: x from 0 to 200 is the largest extent, so size 50 scales
    // every offset by 0.25.
    if (!(largest > 0))
        return;
    const Vec3 centre = box.center();
    for (auto v : mesh.vertices())
        mesh.set_point(v, (mesh.point(v) - centre) * (size / largest));
}

// Gives 0 for an empty mesh, so callers can test before dividing by it.
double xExtent(const OMesh& mesh)
{
    const AABB box = meshBox(mesh);
    return box.empty ? 0.0 : box.size().x();
}

// Counts characters in each '\n'-separated line; empty text gives 0.
int longestLine(const QString& text)
{
    int longest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        longest = std::max(longest, static_cast<int>(line.size()));
    return longest;
}

}  // namespace

QString TextLayouts::penBodyPath()
{
    return applicationDataPath(QStringLiteral("plugins/Trelsim/PersonalPen/pen_body.stl"));
}

bool TextLayouts::generate(const TextDesign& design, const QFont& font, OMesh& mesh,
                           QString* error)
{
    // The check happens before anything is drawn. Example: 10 lines of 500 characters give 75000 x
    // 1650 pixels, far above the limit.
    if (TextMeshBuilder::rasterPixels(design.text) > TextMeshBuilder::maxRasterPixels) {
        if (error)
            *error = QCoreApplication::translate(
                "ZEL::Trelsim::InputTextDialog",
                "The text is too long to be made into a model. Please shorten it.");
        return false;
    }
    const double t = design.thickness;
    const double arc = design.arc * kPi / 180.0;
    // The layout size grows with the longest line: pixel size 30 and a 10-character line give 30 x
    // 10 / 5 = 60.
    const double size = design.pixelSize * longestLine(design.text) / 5.0;
    const bool inner = design.innerOuter == 0;

    switch (design.textType) {
    // This case returns early, skipping update_normals and fitToSize, so the result stays in the
    // pen body's units.
    case TextDesign::PenBody: {
        OMesh penBody;
        if (!readPenBody(penBodyPath(), penBody)) {
            // The mesh is cleared so the caller is not left with geometry from an earlier call.
            mesh.clear();
            if (error)
                *error = QCoreApplication::translate("ZEL::Trelsim::InputTextDialog",
                                                 "The pen body file %1 is missing or cannot "
                                                 "be read.")
                             .arg(QFileInfo(penBodyPath()).absoluteFilePath());
            return false;
        }
        buildPenBodyText(design.text, font, mesh, design.support, penBody);
        return true;
    }
    case TextDesign::StraightCircle:
        // The bend runs only when the flat text has faces.
        if (buildFlatText(design.text, font, t, mesh, design.support)) {
            flipFaces(mesh);
            bendStraightCircle(mesh, size, design.radius, arc, inner);
        }
        break;
    case TextDesign::LayCircle:
        if (buildFlatText(design.text, font, t, mesh, design.support))
            bendLayCircle(mesh, size, design.radius, arc, inner);
        break;
    default:
        buildFlatText(design.text, font, t, mesh, design.support);
        break;
    }
    mesh.update_normals();
    // 20 x 6 / 150 is 0.8, so pixel size 30 fits the model to 24.
    mesh.fitToSize(design.pixelSize * 20.0 * 6.0 / 150.0);
    return true;
}

bool TextLayouts::buildFlatText(const QString& text, const QFont& font, double x, OMesh& mesh,
                                bool support)
{
    if (!TextMeshBuilder::buildTextMesh(text, font, x, mesh))
        return false;
    if (support)
        addSupportPlate(mesh, static_cast<int>(x * 0.2));
    mesh.update_normals();
    return true;
}

void TextLayouts::bendStraightCircle(OMesh& mesh, double size, int radius, double arc,
                                     bool inner)
{
    // Inner turns the text half round z and stands it up with -pi/2 about -x; outer stands it with
    // +pi/2 about x. In both cases the letters leave the x-y plane and stand in x-z.
    if (inner) {
        rotateAll(mesh, Vec3(0, 0, 1), kPi);
        rotateAll(mesh, Vec3(-1, 0, 0), kHalfPi);
    } else {
        rotateAll(mesh, Vec3(1, 0, 0), kHalfPi);
    }
    centreAndScale(mesh, size);
    const double w = xExtent(mesh);
    // Scales the width to 0.2 x radius: width 40 and radius 100 give k = 0.5, so the letters span
    // 20 units of x. The y shift puts them at distance radius from the z axis.
    const double k = w > 0 ? 0.2 * radius / w : 0.0;
    for (auto v : mesh.vertices()) {
        const Vec3 p = mesh.point(v);
        mesh.set_point(v, Vec3(k * p.x() + 1, p.y() + radius, p.z()));
    }
    for (auto v : mesh.vertices()) {
        const Vec3 p = mesh.point(v);
        // The angle is proportional to x. With radius 100 and arc pi/2, x = 10 turns by 10 x
        // (pi/2) / 20 = pi/4, so text centred on x = 0 spreads about arc / 2 on each side.
        const double theta = p.x() * arc / (0.2 * radius);
        mesh.set_point(v, Quaternion::fromAxisAngle(Vec3(0, 0, 1), theta).toMatrix().rotateVector(p));
    }
}

void TextLayouts::bendLayCircle(OMesh& mesh, double size, int radius, double arc, bool inner)
{
    // Without the standing rotation the letters stay in the x-y plane; inner only turns them
    // upside down.
    if (inner)
        rotateAll(mesh, Vec3(0, 0, 1), kPi);
    centreAndScale(mesh, size);
    const double w = xExtent(mesh);
    const double k = w > 0 ? 0.2 * radius / w : 0.0;
    for (auto v : mesh.vertices()) {
        const Vec3 p = mesh.point(v);
        // The x shift of 0.1 x radius makes centred text run from about 0 to 0.2 x radius, and the
        // y shift moves it to -radius.
        mesh.set_point(v, Vec3(k * p.x() + 0.1 * radius, p.y() - radius, p.z()));
    }
    for (auto v : mesh.vertices()) {
        const Vec3 p = mesh.point(v);
        // The subtraction centres the arc: with radius 100 and arc 1, x = 0 turns by -0.5 and x =
        // 20 by +0.5.
        const double theta = p.x() * arc / (0.2 * radius) - arc / 2.0;
        mesh.set_point(v, Quaternion::fromAxisAngle(Vec3(0, 0, 1), theta).toMatrix().rotateVector(p));
    }
}

bool TextLayouts::readPenBody(const QString& path, OMesh& penBody)
{
    // Cleared first so that every failure path leaves penBody empty.
    penBody.clear();
    // Read with the library's own vector types, then copied: the file
    // holds positions and faces only.
    OpenMesh::PolyMesh_ArrayKernelT<> file;
    const bool read = LibraryStl::read(path, file);
    if (read) {
        penBody.reserve(file.n_vertices(), file.n_edges(), file.n_faces());
        for (auto v : file.vertices()) {
            const auto& p = file.point(v);
            penBody.add_vertex(Vec3(p[0], p[1], p[2]));
        }
        std::vector<VH> corners;
        for (auto f : file.faces()) {
            corners.clear();
            for (auto v : file.fv_range(f))
                corners.push_back(VH(v.idx()));
            penBody.add_face(corners);
        }
    }
    const AABB box = meshBox(penBody);
    const Vec3& lo = box.min;
    const Vec3& hi = box.max;
    // The finite sums reject NaN or infinite coordinates. Only the x and z extents must be
    // positive; y is not checked.
    const bool ok = read && penBody.n_faces() > 0 && !box.empty && std::isfinite(lo.sum())
                    && std::isfinite(hi.sum()) && hi.x() > lo.x() && hi.z() > lo.z();
    if (!ok) {
        penBody.clear();
        return false;
    }
    const double h = hi.z() - lo.z();
    // Moves the box centre to (0, 0, h/2). Example: z from 10 to 30 gives h = 20 and centre z =
    // 20, so the shift in z is -10 and the body runs from 0 to 20.
    const Vec3 shift = Vec3(0, 0, h / 2) - box.center();
    for (auto v : penBody.vertices())
        penBody.set_point(v, penBody.point(v) + shift);
    penBody.update_normals();
    return true;
}

bool TextLayouts::buildPenBodyText(const QString& text, const QFont& font, OMesh& mesh,
                                   bool support, const OMesh& penBody)
{
    const Vec3 size = meshBox(penBody).size();
    const double w = size.x();
    const double h = size.z();
    if (!TextMeshBuilder::buildTextMesh(text, font, 0.6 * h, mesh))
        return false;
    // With the body centred, -0.5 w is its low x end: w = 120.6 gives a = -60. The height h is
    // passed as both the band and the layer heights.
    placeOnPenBody(mesh, static_cast<int>(-0.5 * w), static_cast<int>(h), static_cast<int>(h));
    if (support)
        addSupportPlate(mesh, static_cast<int>(0.2 * h));
    // The body is appended after the text, so the text's vertices come first.
    appendMesh(penBody, mesh);
    mesh.update_normals();
    return true;
}

void TextLayouts::placeOnPenBody(OMesh& mesh, int a, int b, int c)
{
    const AABB box = meshBox(mesh);
    if (box.empty)
        return;
    // Moves the text so its lowest x lands 8 units past a.
    const Vec3 start(a - box.min.x() + 8, 0, 0);
    for (auto v : mesh.vertices())
        mesh.set_point(v, mesh.point(v) + start);
    // The copy is taken before the raise, so the lowered layer starts from the shifted but
    // unraised text.
    OMesh lowered = mesh;
    for (auto v : mesh.vertices()) {
        // Example with c = 20: each vertex rises by 10.2. Inside the band x >= a, |y| < 0.4 b,
        // anything below 16 is lifted to 16, and a vertex left at z = 20 goes to about 22.2.
        Vec3 p = mesh.point(v) + Vec3(0, 0, 0.51 * c);
        if (p.x() >= a && std::fabs(p.y()) < 0.4 * b && p.z() < 0.8 * c)
            p = Vec3(p.x(), p.y(), 0.8 * c);
        if (std::fabs(p.z() - c) < 1e-5)
            p = Vec3(p.x(), p.y(), c / 0.9);
        mesh.set_point(v, p);
    }
    for (auto v : lowered.vertices()) {
        const Vec3 p = lowered.point(v);
        // Inside the same band, the copy's vertices above 0.1 c (2 when c = 20) are pressed down
        // to 0.1 c.
        if (p.x() >= a && std::fabs(p.y()) < 0.4 * b && p.z() > 0.1 * c)
            lowered.set_point(v, Vec3(p.x(), p.y(), 0.1 * c));
    }
    appendMesh(lowered, mesh);
}

void TextLayouts::addSupportPlate(OMesh& mesh, int depth)
{
    const AABB box = meshBox(mesh);
    if (box.empty)
        return;
    const Vec3& lo = box.min;
    const Vec3& hi = box.max;
    // The plate starts 0.1 above the lowest point.
    const double z0 = lo.z() + 0.1;
    OMesh plate;
    const VH c0 = plate.add_vertex(Vec3(lo.x(), lo.y(), z0));
    const VH c1 = plate.add_vertex(Vec3(lo.x(), hi.y(), z0));
    const VH c2 = plate.add_vertex(Vec3(hi.x(), hi.y(), z0));
    const VH c3 = plate.add_vertex(Vec3(hi.x(), lo.y(), z0));
    // Both triangles wind anticlockwise seen from +z, so face 0's normal is +z and sets the
    // direction extrudeMesh pushes the plate.
    plate.add_face(c0, c2, c1);
    plate.add_face(c2, c0, c3);
    plate.update_normals();
    TextMeshBuilder::extrudeMesh(plate, depth);
    appendMesh(plate, mesh);
}

void TextLayouts::appendMesh(const OMesh& source, OMesh& target)
{
    // Source indices are offset by the target's old count: with 100 target vertices, source face
    // (0, 1, 2) becomes (100, 101, 102). This relies on add_vertex appending consecutive handles.
    const int base = static_cast<int>(target.n_vertices());
    target.reserve(target.n_vertices() + source.n_vertices(),
                   target.n_edges() + source.n_edges(), target.n_faces() + source.n_faces());
    for (auto v : source.vertices())
        target.add_vertex(source.point(v));
    std::vector<VH> corners;
    for (auto f : source.faces()) {
        corners.clear();
        for (auto v : source.fv_range(f))
            corners.push_back(VH(v.idx() + base));
        target.add_face(corners);
    }
}

void TextLayouts::flipFaces(OMesh& mesh)
{
    // A new mesh is built and assigned back, keeping vertex order so handles held elsewhere still
    // point at the same positions.
    OMesh flipped;
    flipped.reserve(mesh.n_vertices(), mesh.n_edges(), mesh.n_faces());
    for (auto v : mesh.vertices())
        flipped.add_vertex(mesh.point(v));
    std::vector<VH> corners;
    for (auto f : mesh.faces()) {
        corners.clear();
        for (auto v : mesh.fv_range(f))
            corners.push_back(VH(v.idx()));
        std::reverse(corners.begin(), corners.end());
        flipped.add_face(corners);
    }
    mesh = flipped;
}

}  // namespace ZEL::Trelsim
