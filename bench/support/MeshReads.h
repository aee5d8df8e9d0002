#pragma once

// The two ways the mesh file benches read a file: into a model through the
// program's parser, and with the mesh library's own read_mesh into the
// program's mesh type (the reference).

#include "app/model/Model3D.h"
#include "app/model/ParserOpenMeshIO.h"
#include "common/OMesh.h"

#include <OpenMesh/Core/IO/MeshIO.hh>

#include <benchmark/benchmark.h>

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <string>

namespace MeshReads {

// True when the parser made exactly one model of the file.
inline bool readModel(const std::string& path)
{
    QObject scene;
    ZEL::ParserOpenMeshIO parser(&scene);
    QList<ZEL::Model3D*> out;
    const bool ok = parser.read(QString::fromStdString(path), out) && out.size() == 1;
    if (ok)
        benchmark::DoNotOptimize(out[0]->boundingBox());
    qDeleteAll(out);
    return ok;
}

// True when the library read the file into faces; with faces > 0, into
// exactly that many.
inline bool readWithLibrary(const std::string& path, unsigned faces = 0)
{
    auto mesh = std::make_unique<ZEL::OMesh>();
    OpenMesh::IO::Options options;
    return OpenMesh::IO::read_mesh(*mesh, path, options)
           && (faces > 0 ? mesh->n_faces() == faces : mesh->n_faces() > 0);
}

}  // namespace MeshReads
