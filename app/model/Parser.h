#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QList>
#include <QObject>
#include <QString>

namespace ZEL {

class Model3D;

// A reader and writer of one family of model files. Parsers are made
// without a parent object; the registry (Parsers) owns them. Every model a
// parser reads is a new child of `scene`.
class Parser : public QObject {
    Q_OBJECT

public:
    explicit Parser(QObject* scene);
    ~Parser() override;

    // True when the file's suffix (lower-cased) is one this parser handles;
    // the same test chooses the parser for writing.
    virtual bool canRead(const QString& path) const = 0;
    // Appends the models read from the file to out; true on success. Sets
    // problem: why a read failed, PartlyRead when it succeeded but left
    // damaged models out, None otherwise.
    virtual bool read(const QString& path, QList<Model3D*>& out) = 0;
    // Writes the models to the file; true on success.
    virtual bool write(const QString& path, const QList<Model3D*>& models) = 0;

    // Asks a running read to stop at its next progress point.
    void abort();

    QObject* scene;               // parent of the models made; not owned
    bool abortRequested = false;  // set by abort(); cleared by the reader
    ReadProblem::Kind problem = ReadProblem::None;  // of the last read
    int leftOut = 0;  // models the last write did not write (hole models in mesh files)
    // Set by the registry for one read: the models read keep the place the
    // file gives them (centred on their own box, which becomes the model's
    // translation) instead of being centred and stood on the plate.
    bool keepPosition = false;

signals:
    void signalTransmitImportSum(int);
    void signalTransmitImportRate(int);
};

}  // namespace ZEL
