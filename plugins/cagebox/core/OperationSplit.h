#pragma once

#include "plugins/cagebox/core/CageSplitPoint.h"
#include "plugins/cagebox/core/OperationBase.h"

#include <QList>

namespace ZEL {
namespace CageModeling {

// Split. Default method: pressing a face insets it, pressing an edge cuts
// its two faces, at once at the split ratio; the split stays pending (the
// ratio re-places it) until applied, which writes its record. Free
// method: the point of a face's boundary nearest the mouse is offered
// (snapped to halves, thirds or quarters of the side when snapping is on);
// a first press places one end, a second press on a point of the same face
// cuts the face between them at once (pending until applied; the record
// carries both points). A second point on another face replaces the first.
class OperationSplit : public OperationBase {
public:
    OperationSplit(SceneGraph::CageModelingNode* node, QMesh* cage, OperationManager* manager);
    // Drops the offered point and a placed first point.
    ~OperationSplit() override;

    int mouseMove(int x, int y) override;
    bool isActive() const override;
    void operationStart(int x, int y) override;
    void operationEnd(int x, int y) override;
    void apply() override;
    int recordType() const override;
    bool hasPendingEdit() const override;
    void reset() override;

    // Re-places a pending face or edge split from the current ratio to r;
    // stores r either way.
    void setRatio(float r);
    // Leaving the free method drops its offered point and a placed first
    // point (a stale offer would keep taking presses meant for the view).
    void setFreeMethod(bool on);
    void setAdsorb(bool on) { adsorb = on; }
    // 2 halves, 3 thirds, 4 quarters.
    void setAdsorbDivisions(int divisions) { adsorbDivisions = divisions; }

    // The boundary point offered for view point (x, y): on the face under
    // the mouse within reach of the hit, or without a face hit on the edge
    // nearest the ray within reach. Sets candidate and candidateState (-2
    // none, -1 a corner or a plain side point, 0..5 the snap point).
    void updateCandidate(int x, int y, double reach);
    // Puts two points of different faces on a face they share, when there
    // is one (see the implementation); true when p0 then lies at or after
    // p1 in that face's loop.
    bool joinPoints(CageSplitPoint& p0, CageSplitPoint& p1) const;
    // Forgets the offered point and a placed first point and hides their
    // markers.
    void clearFreeSplit();

    ElementPick currentPick;
    ElementPick pendingPick;
    QList<CageSplitPoint> pendingPoints;
    bool freePending = false;
    float ratio = 0.5f;
    bool freeMethod = false;
    bool adsorb = false;
    CageSplitPoint candidate;
    int candidateState = -2;
    int adsorbDivisions = 2;
    QList<CageSplitPoint> startPoints;

private:
    void startFreeSplit();
    // Position of half-edge h in face f's loop, -1 when it is not there.
    int positionInFace(int f, int h) const;
    // A point of face f: at the from-vertex of h, or at p on h.
    CageSplitPoint facePoint(int f, int h, const Vec3& p, bool onVertex) const;
};

}  // namespace CageModeling
}  // namespace ZEL
