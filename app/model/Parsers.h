#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ZEL {

class Model3D;
class Parser;

// The registry of model file parsers. A path goes to the first parser, in
// registration order, whose canRead accepts it; the basic shapes of the
// geometric library are built in code before any file is touched.
class Parsers {
public:
    explicit Parsers(QObject* scene);
    virtual ~Parsers();

    Parsers(const Parsers&) = delete;
    Parsers& operator=(const Parsers&) = delete;

    // The parsers in registration order (still owned by the registry).
    QList<Parser*> parserList() const;

    // Appends the models of the file to out. False when no parser accepts
    // the path or the read fails; a failed read leaves out as it was.
    // lastProblem() then tells why (PartlyRead after a read that succeeded
    // but left damaged models out).
    // With keepPosition the models stay where the file places them (see
    // Parser::keepPosition); project files always keep theirs.
    bool read(const QString& path, QList<Model3D*>& out, bool keepPosition = false);
    // The first model of the file, or null. Further models are destroyed.
    Model3D* readFirst(const QString& path, bool keepPosition = false);
    // Writes the models with the first parser that accepts the path.
    // lastLeftOut() then tells how many models that format left out.
    bool write(const QString& path, const QList<Model3D*>& models);
    int lastLeftOut() const { return leftOut; }

    ReadProblem::Kind lastProblem() const { return problem; }

protected:
    Parser* parserFor(const QString& path) const;

    QList<Parser*> parsers;  // owned
    QObject* scene;          // not owned
    ReadProblem::Kind problem = ReadProblem::None;
    int leftOut = 0;
};

}  // namespace ZEL
