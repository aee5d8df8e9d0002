#pragma once

#include "common/Vec.h"
#include "plugins/cagebox/core/CageOperationRecord.h"
#include "plugins/cagebox/core/CageSplitPoint.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace ZEL {

class QMesh;

namespace SceneGraph {
class CageModelingNode;
}

namespace CageModeling {

class OperationBase;

// One cage design: the primitive (initType 0 box, 1 sphere, 2 cylinder)
// at its initial size, the history of records, the redo list, the free
// split points of split records and the ruler picks. The cage is never
// stored between steps: it is always the primitive with the history
// replayed on it, so undo is a rebuild from the primitive. After every
// change the surface is rebuilt (a copy of the cage subdivided `levels`
// times) and signalOperation() is emitted.
//
// Records come from outside (stored designs, model parameter lists): each
// is checked against the cage before it is applied; one that does not fit
// changes nothing but stays in the history, so the design writes back as
// it was read. skippedLines and unfitRecords tell how much of a stored
// design could not be restored.
class OperationManager : public QObject {
    Q_OBJECT

public:
    // Takes the node's cage and surface (the node outlives the manager);
    // starts with the sphere of size 20, its surface subdivided
    // surfaceLevels times (see levels).
    explicit OperationManager(SceneGraph::CageModelingNode* node, int surfaceLevels = 3);
    ~OperationManager() override;

    // Appends a copy of the record; forgets everything that could be
    // redone.
    void addRecord(const CageOperationRecord& record);
    // Stores the two points of the free split just added.
    void setSplitPoints(const QList<CageSplitPoint>& points);
    // signalOperationUnsaved(unsaved), then signalOperation().
    void markChanged(bool unsaved);
    // Rebuilds the surface, repaints, signalOperation().
    void refresh();
    // The surface becomes the cage subdivided `levels` times (empty when
    // levels < 0). Skipped while the cage's positions, connectivity, flags
    // and the level count are those of the last rebuild (a hover changes
    // only selection bits).
    void subdivideSurface();
    // The next subdivideSurface rebuilds whatever the cage (after the
    // surface was changed from outside).
    void invalidateSurface();

    // Installs the interactive operation of the type (0 extrude ... 6
    // ruler) as the node's operation handler; another type only repaints.
    void setOperation(int type);

    // Step 0 makes the primitive; step k > 0 applies record k - 1 to the
    // current cage. With rebuild the surface follows. False (and nothing
    // done) for index > historySize().
    bool rebuildToStep(int index, bool rebuild);
    void undo();
    void redo();
    // The primitive with every record replayed, then the surface.
    void replayAll();
    // The primitive of initType scaled by initSize / 20.
    void initCage();
    // Starts over from the primitive with nothing to undo or redo.
    void newDesign();
    // Empties history, redo list and both split-point stores.
    void clearAll();

    // The record list of the design (first line, then one per record).
    void writeDesignRecords(QStringList& list) const;
    // Most records a design may have: far more than anyone makes in the
    // dialog, so that a larger list or file is refused as made by something
    // else rather than replayed for minutes.
    static constexpr int maxRecords = 100000;

    // Replaces the design by the list's, replays and focuses it. False, and
    // the design as it was, when the list holds more than maxRecords lines
    // after the first.
    bool readDesignRecords(const QStringList& list);

    void historyRecords(QList<CageOperationRecord>& out) const;
    int historySize() const { return history.size(); }
    bool isHistoryEmpty() const { return history.isEmpty(); }
    bool isRedoEmpty() const { return redoList.isEmpty(); }
    double initSize() const { return initialSize; }
    void setInitSize(double size) { initialSize = size; }
    int pickMode() const { return pickModeBits; }
    void setPickMode(int bits) { pickModeBits = bits; }

    void addRulerPick(int pickType, int index);
    void clearRulerPicks();
    // The centres of the ruler picks to the node; signalUpdaterulerinfo().
    void updateRuler();

    void emitDistance(float distance) { emit signalDistance(distance); }

    // The split points of free split records by history index.
    QMap<int, QList<CageSplitPoint>> splitPoints;
    QList<QPair<int, int>> rulerPicks;
    QList<Vec3> pickCentres;
    SceneGraph::CageModelingNode* node;  // not owned
    QMesh* cage;
    QMesh* surface;
    int initType = 1;
    int currentOperation = -1;
    // How often the surface subdivides the cage: 3 in the dialog; 0 makes
    // the surface a plain copy; below 0 the surface stays empty, for work
    // that only looks at the cage.
    int levels = 3;
    QList<CageOperationRecord> history;
    QList<CageOperationRecord> redoList;
    QList<QList<CageSplitPoint>> redoSplitPoints;
    // Lines of the last record list read that were not records.
    int skippedLines = 0;
    // Records that did not fit their cage since the last rebuild from the
    // primitive.
    int unfitRecords = 0;

signals:
    void signalDistance(float distance);
    void signalUpdaterulerinfo();
    void signalOperation();
    void signalOperationUnsaved(bool b);

public slots:
    // Moves the eye along its line so the whole cage is in view; a cage
    // without vertices or extent leaves the camera as it is.
    void Dofocus();

private:
    void repaint();
    void hideAxis();
    // The installed operation, when one is.
    std::shared_ptr<OperationBase> installedOperation() const;
    std::shared_ptr<OperationBase> createOperation(int type);
    // Whether history records i - 1 and i form one extrusion.
    bool isExtrudePair(const QList<CageOperationRecord>& list, int first, int second) const;

    double initialSize = 20.0;
    int pickModeBits = 1;
    std::uint64_t surfaceSignature = 0;
    bool surfaceCurrent = false;
};

}  // namespace CageModeling
}  // namespace ZEL
