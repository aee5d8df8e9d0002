/*
 * Helpers that make the inputs for the unfold tests and measure their results. write puts given
 * bytes into a file in a fresh folder, boxStl builds the text of an ASCII STL box, and boxOf
 * reports the bounding-box extent and centre of a loaded mesh, so tests can check the scaling to
 * 100.
 */
#include "PaperTestFiles.h"

#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace PaperTestFiles {

QString write(const QString& name, const QByteArray& text)
{
    const QString path = QDir(TestPaths::freshDir()).filePath(name);
    QFile file(path);
    // If the file cannot be opened, nothing is written but the path is still returned.
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

QByteArray boxStl(double lower, double size)
{
    // Corner k has the bits (x, y, z); faces counter-clockwise from outside.
    const int faces[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                              {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};
    QByteArray text = "solid box\n";
    for (const auto& f : faces) {
        text += "facet normal 0 0 0\nouter loop\n";
        for (int k : f) {
            // Bit 0 of k picks x, bit 1 picks y and bit 2 picks z; for k = 5 (binary 101), lower 0
            // and size 2 this gives "vertex 2 0 2".
            text += QByteArray("vertex ") + QByteArray::number(lower + size * (k & 1)) + ' '
                    + QByteArray::number(lower + size * ((k >> 1) & 1)) + ' '
                    + QByteArray::number(lower + size * ((k >> 2) & 1)) + '\n';
        }
        text += "endloop\nendfacet\n";
    }
    return text + "endsolid box\n";
}

Box boxOf(const ZEL::OMesh& mesh)
{
    // Seeds the bounds from vertex 0, so the mesh must hold at least one vertex.
    ZEL::Vec3 lower = mesh.vertexPoint(0), upper = lower;
    for (const auto v : mesh.vertices()) {
        lower.minimize(mesh.point(v));
        upper.maximize(mesh.point(v));
    }
    const ZEL::Vec3 size = upper - lower;
    // The extent is the largest side and the centre is the midpoint of the bounds; bounds of -50
    // to 50 on each axis give extent 100 and centre 0.
    return {std::max({size.raw(0), size.raw(1), size.raw(2)}), (lower + upper) * 0.5};
}

}  // namespace PaperTestFiles
