#pragma once

#include <QByteArray>
#include <QString>

namespace ZEL {

class OMesh;

// A mesh as Wavefront OBJ text: "v x y z" per vertex (six significant
// digits) in index order, then "f a b c ..." per face with 1-based vertex
// numbers in the face's corner order.
namespace ObjText {

QByteArray write(const OMesh& mesh);

// Writes the whole file or nothing; false with a reason in error.
bool save(const QString& path, const OMesh& mesh, QString& error);

}  // namespace ObjText
}  // namespace ZEL
