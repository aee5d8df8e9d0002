/*
 * Sends each read or write to the first registered parser whose canRead accepts the path, then
 * copies that parser's problem or left-out count into the registry for lastProblem and
 * lastLeftOut. A read tries MeshGenerate first and runs the parser only when that fails. A failed
 * parser read deletes exactly the models it appended, so out ends as it began.
 */
#include "app/model/Parsers.h"

#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/model/Parser.h"
#include "app/model/ParserOpenMeshIO.h"
#include "app/model/ParserTvm.h"

namespace ZEL {

Parsers::Parsers(QObject* scene) : scene(scene)
{
    // Registration order settles ties: a path that both parsers accept goes to ParserOpenMeshIO.
    parsers.append(new ParserOpenMeshIO(scene));
    parsers.append(new ParserTvm(scene));
}

Parsers::~Parsers()
{
    qDeleteAll(parsers);
}

QList<Parser*> Parsers::parserList() const
{
    return parsers;
}

Parser* Parsers::parserFor(const QString& path) const
{
    for (Parser* parser : parsers)
        if (parser->canRead(path))
            return parser;
    return nullptr;
}

bool Parsers::read(const QString& path, QList<Model3D*>& out, bool keepPosition)
{
    problem = ReadProblem::None;
    Parser* parser = parserFor(path);
    if (!parser) {
        problem = ReadProblem::UnknownType;
        return false;
    }
    // The suffix check above still runs first, so a path that no parser accepts fails before
    // MeshGenerate is tried.
    if (MeshGenerate(path, out, scene).success)
        return true;

    const int before = out.size();
    parser->problem = ReadProblem::None;
    // Set only for this call and reset afterwards, so a later read through the same parser does
    // not inherit it.
    parser->keepPosition = keepPosition;
    const bool ok = parser->read(path, out);
    parser->keepPosition = false;
    problem = parser->problem;
    if (ok)
        return true;
    // A failure with no specific reason, or one marked only PartlyRead, is reported as Damaged.
    if (problem == ReadProblem::None || problem == ReadProblem::PartlyRead)
        problem = ReadProblem::Damaged;
    while (out.size() > before)
        delete out.takeLast();
    return false;
}

Model3D* Parsers::readFirst(const QString& path, bool keepPosition)
{
    QList<Model3D*> models;
    if (!read(path, models, keepPosition) || models.isEmpty()) {
        if (problem == ReadProblem::None || problem == ReadProblem::PartlyRead)
            problem = ReadProblem::NoFaces;
        qDeleteAll(models);
        return nullptr;
    }
    Model3D* first = models.takeFirst();
    // A project read has put the models into group nodes; the nodes outlive
    // the models dropped here and must not keep pointers to them.
    for (Model3D* model : models) {
        if (ModelGroupTree* node = model->getGroup())
            node->removeModel(model);
    }
    qDeleteAll(models);
    return first;
}

bool Parsers::write(const QString& path, const QList<Model3D*>& models)
{
    leftOut = 0;
    Parser* parser = parserFor(path);
    if (!parser)
        return false;
    parser->leftOut = 0;
    const bool ok = parser->write(path, models);
    leftOut = parser->leftOut;
    return ok;
}

}  // namespace ZEL
