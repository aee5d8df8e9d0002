/*
 * Builds the whole OBJ text in memory and gives it to WholeFile::save in one piece, so save either
 * stores the complete text or returns false with a translated reason naming the path in the
 * platform's separators.
 */
#include "plugins/cagebox/designfile/ObjText.h"

#include "common/OMesh.h"
#include "common/savefile/WholeFile.h"

#include <QCoreApplication>
#include <QDir>

namespace ZEL {
namespace ObjText {

QByteArray write(const OMesh& mesh)
{
    QByteArray out;
    for (auto v : mesh.vertices()) {
        const Vec3& p = mesh.point(v);
        out += "v " + QByteArray::number(p[0], 'g', 6) + ' ' + QByteArray::number(p[1], 'g', 6)
               + ' ' + QByteArray::number(p[2], 'g', 6) + '\n';
    }
    for (auto f : mesh.faces()) {
        out += 'f';
        for (auto v : mesh.fv_range(f))
            out += ' ' + QByteArray::number(v.idx() + 1);
        out += '\n';
    }
    return out;
}

bool save(const QString& path, const OMesh& mesh, QString& error)
{
    QString reason;
    if (!WholeFile::save(path, write(mesh), &reason)) {
        error = QCoreApplication::translate("ZEL::ObjText",
                                            "The mesh file %1 could not be written: %2")
                    .arg(QDir::toNativeSeparators(path), reason);
        return false;
    }
    return true;
}

}  // namespace ObjText
}  // namespace ZEL
