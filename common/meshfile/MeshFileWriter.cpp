/*
 * Encodes the mesh into memory with the mesh library's stream writer, picking the format from the
 * path's suffix, then passes the whole buffer to WholeFile::save. Each failure returns false, with
 * a translated reason in error when one is given.
 */
#include "common/meshfile/MeshFileWriter.h"

#include "common/OMesh.h"
#include "common/savefile/WholeFile.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <QByteArray>
#include <QCoreApplication>
#include <QFileInfo>

#include <exception>
#include <limits>
#include <sstream>
#include <string>

namespace ZEL {

bool MeshFileWriter::write(const QString& path, const OMesh& mesh, bool facetNormals,
                           QString* error)
{
    // Each reason is marked with QT_TRANSLATE_NOOP in this same context, so translate() finds its
    // entry at run time.
    const auto fail = [error](const char* reason) {
        if (error)
            *error = QCoreApplication::translate("ZEL::MeshFileWriter", reason);
        return false;
    };
    const QString suffix = QFileInfo(path).suffix().toLower();
    std::string format;
    if (suffix == QLatin1String("omw") || suffix == QLatin1String("om"))
        format = ".om";
    else if (suffix == QLatin1String("stl") || suffix == QLatin1String("obj")
             || suffix == QLatin1String("ply") || suffix == QLatin1String("off"))
        format = "." + suffix.toStdString();
    else
        return fail(QT_TRANSLATE_NOOP("ZEL::MeshFileWriter", "the file type is not a mesh format"));

    OpenMesh::IO::Options options;
    if (facetNormals)
        options += OpenMesh::IO::Options::FaceNormal;
    std::ostringstream bytes(std::ios::out | std::ios::binary);
    try {
        // The 6 is the precision the library uses for written numbers; !bytes catches a stream
        // failure that write_mesh did not report.
        if (!OpenMesh::IO::write_mesh(mesh, bytes, format, options, 6) || !bytes)
            return fail(QT_TRANSLATE_NOOP("ZEL::MeshFileWriter", "the mesh could not be encoded"));
    } catch (const std::exception&) {
        return fail(QT_TRANSLATE_NOOP("ZEL::MeshFileWriter", "the mesh could not be encoded"));
    }
    const std::string text = bytes.str();
    // QByteArray takes an int length, so a buffer over INT_MAX bytes is refused rather than cut.
    if (text.size() > std::size_t(std::numeric_limits<int>::max()))
        return fail(QT_TRANSLATE_NOOP("ZEL::MeshFileWriter", "the mesh is too large for one file"));
    return WholeFile::save(path, QByteArray(text.data(), int(text.size())), error);
}

}  // namespace ZEL
