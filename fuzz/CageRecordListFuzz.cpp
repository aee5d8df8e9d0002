// Fuzz target: cage record lists as models carry them, read, replayed,
// undone and redone. Every stored index is outside input: a replay must
// neither fault nor leave the cage unsound, and the list must write back
// with one line per record.

#include "FuzzQuiet.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"

#include <QString>
#include <QStringList>

#include <cmath>
#include <cstddef>
#include <cstdint>

using namespace ZEL;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

void checkCage(const QMesh& cage)
{
    for (auto v : cage.all_vertices()) {
        check(!cage.status(v).deleted());
        const Vec3& p = cage.point(v);
        check(std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]));
    }
    for (auto f : cage.all_faces())
        check(!cage.status(f).deleted() && cage.valence(f) >= 3);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QStringList lines
        = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<int>(size))
              .split('\n');
    SceneGraph::CageModelingNode node;
    CageModeling::OperationManager manager(&node);
    manager.levels = 1;
    manager.readDesignRecords(lines);
    checkCage(*node.cage);

    QStringList written;
    manager.writeDesignRecords(written);
    check(written.size() == manager.historySize() + 1);

    // Undo everything, redo everything: each step a rebuild from the
    // primitive with the records that remain.
    const int records = manager.historySize();
    for (int i = 0; i < records && i < 8; ++i)
        manager.undo();
    checkCage(*node.cage);
    while (!manager.isRedoEmpty())
        manager.redo();
    checkCage(*node.cage);
    check(manager.historySize() == records);
    return 0;
}
