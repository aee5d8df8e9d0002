#pragma once

#include "app/model/Parser.h"
#include "common/OMesh.h"

namespace ZEL {

// Reads and writes the mesh formats STL, OBJ, PLY and OFF. Reading goes
// through MeshFileReader, with all its checks; faces with more than three
// corners are split into triangles right after reading.
//
// The suffix "omw" is taken too, but no format goes by that name: reading
// and writing such a path fail (problem UnknownType), and nothing is
// written. The mesh library's own suffix "om" is not taken at all.
class ParserOpenMeshIO : public Parser {
    Q_OBJECT

public:
    explicit ParserOpenMeshIO(QObject* scene);

    // True for the suffixes "stl", "obj", "ply", "off" and "omw", in any
    // case.
    bool canRead(const QString& path) const override;
    // One model per file, centred on the z axis and standing on the plate
    // at its own size. False, and no model, when the file cannot be read or
    // holds no face.
    bool read(const QString& path, QList<Model3D*>& out) override;
    // All models merged into one mesh in world coordinates (vertices are not
    // shared between models), written in the format of the path's suffix;
    // STL is written as ASCII with each facet's unit normal. Hole models
    // are cutting tools, not bodies: they are left out (counted in leftOut).
    bool write(const QString& path, const QList<Model3D*>& models) override;

    // Reads the file into mesh (cleared first) without making a model, as
    // MeshFileReader::read does: false, and an empty mesh, when it cannot be
    // read, holds no face or a coordinate that is not finite. problem, when
    // set, receives why.
    static bool readMesh(const QString& path, OMesh& mesh);
    static bool readMesh(const QString& path, OMesh& mesh, ReadProblem::Kind* problem);
};

}  // namespace ZEL
