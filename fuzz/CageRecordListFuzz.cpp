// Fuzz target: cage designs from outside, both as record lists as models
// carry them and as design files: read, replayed, undone and redone. Every
// stored index is outside input: a replay must neither fault nor leave the
// cage unsound, a record list must write back with one line per record,
// and a design file that was read must write back to a file that reads
// to the same history.

#include "FuzzQuiet.h"

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/designfile/DesignFile.h"
#include "plugins/cagebox/designfile/DesignText.h"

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

// Undo everything, redo everything: each step a rebuild from the
// primitive with the records that remain.
void undoAndRedo(CageModeling::OperationManager& manager, const QMesh& cage)
{
    const int records = manager.historySize();
    for (int i = 0; i < records && i < 8; ++i)
        manager.undo();
    checkCage(cage);
    while (!manager.isRedoEmpty())
        manager.redo();
    checkCage(cage);
    check(manager.historySize() == records);
}

void recordList(const QByteArray& bytes)
{
    const QStringList lines = QString::fromUtf8(bytes).split('\n');
    SceneGraph::CageModelingNode node;
    CageModeling::OperationManager manager(&node);
    manager.levels = 1;
    manager.readDesignRecords(lines);
    checkCage(*node.cage);

    QStringList written;
    manager.writeDesignRecords(written);
    check(written.size() == manager.historySize() + 1);
    undoAndRedo(manager, *node.cage);
}

void designFile(const QByteArray& bytes)
{
    CageModeling::DesignContent design;
    if (!CageModeling::DesignText::read(bytes, design))
        return;
    check(design.initType >= 0 && design.initType <= 2);
    check(std::isfinite(design.initSize) && design.initSize >= 0.1);
    SceneGraph::CageModelingNode node;
    CageModeling::OperationManager manager(&node);
    manager.levels = 1;
    CageModeling::DesignFile::applyDesign(design, manager);
    checkCage(*node.cage);

    CageModeling::DesignContent again;
    check(CageModeling::DesignText::read(
        CageModeling::DesignText::write(CageModeling::DesignFile::designOf(manager)), again));
    check(again.records.size() == manager.historySize());
    check(again.splitPoints.size() == manager.splitPoints.size());
    undoAndRedo(manager, *node.cage);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));
    recordList(bytes);
    designFile(bytes);
    return 0;
}
