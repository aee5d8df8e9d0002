/*
 * Converts text to a mesh by way of a picture. The text is drawn into an image, the ink pixels
 * become a triangle grid, and spike faces are dropped. The grid is then smoothed, its boundary
 * loops are walked and handed with their hole markers to FilledShapeMesh for re-triangulation, and
 * the result is scaled and extruded. imageSize sets both the size checked through rasterPixels and
 * the canvas renderText draws on, so the check and the drawing agree. Each step works on the mesh
 * passed in, and nothing is kept between calls.
 */
#include "plugins/lettering/text/TextMeshBuilder.h"

#include "plugins/lettering/text/MeshBox.h"
#include "plugins/triwrap/FilledShapeMesh.h"

#include <QPainter>

#include <cmath>
#include <iostream>
#include <limits>
#include <vector>

namespace ZEL::Trelsim {

namespace {

using VH = OMesh::VertexHandle;

}  // namespace

QSize TextMeshBuilder::imageSize(const QString& text)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    int longest = 0;
    for (const QString& line : lines)
        longest = std::max(longest, static_cast<int>(line.size()));
    // Example: "ab\ncde" gives 3 x 150 = 450 wide and (2 + 1) x 150 = 450 high. Empty text gives
    // width 0.
    return QSize(longest * glyphPixels, (static_cast<int>(lines.size()) + 1) * glyphPixels);
}

qint64 TextMeshBuilder::rasterPixels(const QString& text)
{
    const QSize size = imageSize(text);
    // The product is taken in 64 bits so wide pictures cannot overflow int.
    return static_cast<qint64>(size.width()) * size.height();
}

QImage TextMeshBuilder::renderText(const QString& text, const QFont& font)
{
    const QSize size = imageSize(text);
    // A zero width gives a null image, and gridMesh then makes no faces.
    if (size.isEmpty())
        return QImage();
    QImage image(size, QImage::Format_RGB888);
    // Allocation of a very large picture can fail; the null image is returned as is.
    if (image.isNull())
        return image;
    image.fill(Qt::white);
    QFont drawn = font;
    drawn.setPixelSize(glyphPixels);
    QPainter painter(&image);
    painter.setFont(drawn);
    painter.drawText(image.rect(), Qt::AlignHCenter | Qt::AlignVCenter, text);
    return image;
}

bool TextMeshBuilder::gridMesh(const QImage& source, OMesh& mesh)
{
    mesh.clear();
    // Other formats are converted so that each row below can be read as 3 bytes per pixel.
    const QImage image = source.format() == QImage::Format_RGB888
                             ? source
                             : source.convertToFormat(QImage::Format_RGB888);
    const int w = image.width();
    const int h = image.height();
    // ink[j + w i], row i counted from the bottom.
    std::vector<std::uint8_t> ink(static_cast<size_t>(w) * h, 0);
    for (int i = 0; i < h; ++i) {
        // Rows are read from the bottom so that y grows upward.
        const uchar* line = image.constScanLine(h - 1 - i);
        std::uint8_t* out = ink.data() + static_cast<size_t>(i) * w;
        for (int j = 0; j < w; ++j)
            out[j] = line[3 * j] + line[3 * j + 1] + line[3 * j + 2] < 765;
    }
    // Vertex index of each ink pixel, keyed as the ink table.
    std::vector<int> index(ink.size(), -1);
    int count = 0;
    // Numbered in the same row-by-row order as the add_vertex loop below, so index[k] is the
    // vertex handle.
    for (size_t k = 0; k < ink.size(); ++k)
        if (ink[k])
            index[k] = count++;
    mesh.reserve(count, 3 * static_cast<size_t>(count), 2 * static_cast<size_t>(count));
    for (int i = 0; i < h; ++i)
        for (int j = 0; j < w; ++j)
            if (ink[static_cast<size_t>(i) * w + j])
                mesh.add_vertex(Vec3(j, i, 0.0));

    auto at = [&](int j, int i) { return index[static_cast<size_t>(i) * w + j]; };
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            const int a = at(j, i);
            if (a < 0)
                continue;
            const int b = j + 1 < w ? at(j + 1, i) : -1;
            const int c = i + 1 < h ? at(j, i + 1) : -1;
            const int d = j + 1 < w && i + 1 < h ? at(j + 1, i + 1) : -1;
            // A full 2 x 2 block is split into (a, b, c) and (d, c, b). If b or c is missing, at
            // most one of (a, b, d) or (d, c, a) is added. All triangles wind anticlockwise from
            // +z.
            if (b >= 0 && c >= 0) {
                mesh.add_face(VH(a), VH(b), VH(c));
                if (d >= 0)
                    mesh.add_face(VH(d), VH(c), VH(b));
                continue;
            }
            if (b >= 0 && d >= 0)
                mesh.add_face(VH(a), VH(b), VH(d));
            if (c >= 0 && d >= 0)
                mesh.add_face(VH(d), VH(c), VH(a));
        }
    }
    mesh.update_normals();
    return mesh.n_faces() > 0;
}

bool TextMeshBuilder::renderTextImage(const QString& text, const QFont& font, OMesh& mesh)
{
    gridMesh(renderText(text, font), mesh);
    return true;
}

void TextMeshBuilder::removeSpikes(OMesh& mesh)
{
    std::vector<char> spike(mesh.n_faces(), 0);
    bool any = false;
    for (auto f : mesh.faces()) {
        for (auto h : mesh.fh_range(f)) {
            const auto next = mesh.next_halfedge_handle(h);
            // Marks a face whose two consecutive boundary edges meet at a vertex with more than
            // two neighbours: a triangle sticking out from the rest.
            if (mesh.is_boundary(mesh.edge_handle(h)) && mesh.is_boundary(mesh.edge_handle(next))
                && mesh.valence(mesh.to_vertex_handle(h)) > 2) {
                spike[f.idx()] = 1;
                any = true;
                break;
            }
        }
    }
    // With no spike, the mesh is not copied.
    if (!any)
        return;
    // The mesh is rebuilt with every vertex in order, so vertex indices stay valid.
    OMesh rebuilt;
    rebuilt.reserve(mesh.n_vertices(), mesh.n_edges(), mesh.n_faces());
    for (auto v : mesh.vertices())
        rebuilt.add_vertex(mesh.point(v));
    std::vector<VH> corners;
    for (auto f : mesh.faces()) {
        if (spike[f.idx()])
            continue;
        corners.clear();
        for (auto v : mesh.fv_range(f))
            corners.push_back(VH(v.idx()));
        rebuilt.add_face(corners);
    }
    mesh = rebuilt;
}

void TextMeshBuilder::outlineLoops(OMesh& mesh, OutlineList& loops, PointList& holes)
{
    const int n = static_cast<int>(mesh.n_vertices());
    std::vector<char> visited(n, 0);
    // Loop number in which a vertex was recorded, to end the walk.
    std::vector<int> recordedIn(n, -1);
    for (auto v : mesh.vertices()) {
        // Isolated vertices have no half-edge and are skipped, as are vertices already in a loop.
        if (visited[v.idx()] || !mesh.is_boundary(v) || !mesh.halfedge_handle(v).is_valid())
            continue;
        const int loopId = loops.size();
        Outline loop;
        VH current = v;
        for (;;) {
            loop.append(mesh.point(current));
            visited[current.idx()] = 1;
            recordedIn[current.idx()] = loopId;
            // Steps to the end of the vertex's outgoing half-edge, which OpenMesh keeps on the
            // boundary for boundary vertices.
            const VH next = mesh.to_vertex_handle(mesh.halfedge_handle(current));
            if (!mesh.is_boundary(mesh.halfedge_handle(next))) {
                // The walk left the outline: the loop ends with what it has.
                std::cout << "Error" << std::endl;
                break;
            }
            // The walk stops on reaching any vertex of the current loop. Vertices of earlier loops
            // do not stop it.
            if (recordedIn[next.idx()] == loopId)
                break;
            current = next;
        }
        Vec3 marker;
        // A loop only adds a hole marker when an interior point is found.
        if (FilledShapeMesh::findInteriorPoint(loop, marker))
            holes.append(marker);
        loops.append(loop);
    }
}

bool TextMeshBuilder::buildTextMesh(const QString& text, const QFont& font, double x,
                                    OMesh& mesh)
{
    return buildFromImage(renderText(text, font), x, mesh);
}

bool TextMeshBuilder::buildFromImage(const QImage& image, double x, OMesh& mesh)
{
    gridMesh(image, mesh);
    removeSpikes(mesh);
    // Six smoothing passes round the pixel steps before the outline is taken.
    for (int pass = 0; pass < 6; ++pass)
        FilledShapeMesh::smoothMesh(mesh);
    mesh.update_normals();

    OutlineList loops;
    PointList holes;
    outlineLoops(mesh, loops, holes);
    FilledShapeMesh::remeshOutline(loops, holes, mesh);
    if (mesh.n_faces() == 0)
        return false;

    const AABB box = meshBox(mesh);
    const double height = box.size().y();
    // Example: an ink height of 300 and x = 12 give 12 / 180, so the height becomes 20 = x / 0.6.
    const double scale = x / (height * 0.6);
    // A zero height gives an infinite or NaN scale, which both tests reject.
    if (!(height > 0) || !std::isfinite(scale)) {
        // Ink without height has no size to scale to.
        mesh.clear();
        return false;
    }
    const Vec3 centre = box.center();
    for (auto v : mesh.vertices())
        mesh.set_point(v, (mesh.point(v) - centre) * scale);
    mesh.update_normals();
    // The depth is truncated: x = 12.7 extrudes by 12.
    extrudeMesh(mesh, static_cast<int>(x));
    return true;
}

void TextMeshBuilder::extrudeMesh(OMesh& mesh, int depth)
{
    FilledShapeMesh::thicken(mesh, depth, 0.0);
}

}  // namespace ZEL::Trelsim
