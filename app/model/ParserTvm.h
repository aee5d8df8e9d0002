#pragma once

#include "app/model/Parser.h"

#include <QList>
#include <QString>

#include <cstddef>
#include <functional>

namespace ZEL {

class Model3D;
class ModelGroupTree;

// Reader and writer of ".tvm" project files: a list of models stored as
// triangle meshes in world coordinates, each with its colour and hole flag,
// followed by the letter code of the groups the models belong to.
//
// Files are written in the binary form (little-endian, no padding):
//   80-byte header "Export By TARVO!\n" + 63 '-', int32 model count n,
//   n model records, the byte 'm', n int32 model ids, then 6-byte group
//   records (position letter, kind letter, int32) to the end of the file.
//   A model record is: int32 index, f64 red, green, blue, f64 solidity
//   (0 for a hole, 1 otherwise), int32 vertex count V, int32 face count F,
//   V x 3 f64 positions, F x 3 int32 vertex indices.
// An older text form (first byte not 'E') is still read: the same numbers
// as text, then optionally the byte 'n' and group records whose model
// values are positions among the models read.
//
// Reading never trusts the file: every count is checked against the bytes
// left and every face index against the vertex count. A damaged file gives
// false (nothing created) or only the complete model records before the
// damage.
class ParserTvm : public Parser {
    Q_OBJECT

public:
    explicit ParserTvm(QObject* scene);
    ~ParserTvm() override;

    // True for the suffix "tvm" in any case.
    bool canRead(const QString& path) const override;

    // Appends the models of the file to out. New group nodes go to
    // `groups` when it is set, otherwise to a list this parser owns.
    bool read(const QString& path, QList<Model3D*>& out) override;
    // The same with an explicit list that receives (and owns) the new group
    // nodes; the ids already in it decide the shift of the new node ids.
    bool read(const QString& path, QList<Model3D*>& out, QList<ModelGroupTree*>& nodes);
    // Reads a project held in memory (the whole file content).
    bool readData(const char* data, std::size_t size, QList<Model3D*>& out,
                  QList<ModelGroupTree*>& nodes);

    // Writes the models in world coordinates with their groups. The live
    // models are not changed. The file is replaced atomically; any failure
    // returns false and leaves an existing file as it was.
    bool write(const QString& path, const QList<Model3D*>& models) override;

    // Hooks into the document, set by its owner. takePickId returns the
    // scene's next pick id (and advances the counter); unset, read models
    // keep id 0. groups is the operation manager's node list.
    std::function<int()> takePickId;
    QList<ModelGroupTree*>* groups = nullptr;

private:
    struct Reader;

    // Group nodes read while no document list was set.
    QList<ModelGroupTree*> ownGroups;
};

}  // namespace ZEL
