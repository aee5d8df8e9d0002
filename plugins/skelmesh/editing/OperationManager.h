#pragma once

#include "common/Vec.h"
#include "plugins/skelmesh/core/SurfaceBuilder.h"
#include "plugins/skelmesh/editing/OperationRecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace ZEL {
namespace SceneGraph {
class SkeletonBallsNode;
}
namespace BMesh {

class Node;
class SkeletonBalls;

// Controller of the skeleton dialog: the edit history (records, oldest
// first), the installed mouse operation, the symmetry switch, the standard
// views, the status text, the keyboard shortcuts, undo by replaying the
// history, the step-by-step replay, and mesh generation (saving is the
// dialog's: Ctrl+S asks for it with signalSaveMeshRequested).
//
// History base: undo and replay start from the base skeleton, which is the
// single first ball after construction and newProject(), and the loaded
// skeleton after setBaseFromSkeleton().
class OperationManager : public QObject {
    Q_OBJECT
public:
    // Resets the node's skeleton to the first ball, installs the add
    // operation and the front view, and emits the render text.
    explicit OperationManager(SceneGraph::SkeletonBallsNode* node, QObject* parent = nullptr);
    ~OperationManager() override;

    // Not replaying and the node shows the skeleton.
    bool isEditable() const;
    // 1 add, 2 move, 3 scale, 4 symmetry root; any other type removes the
    // current operation and installs none.
    void setOperation(int type);
    int operation() const { return currentOperation; }
    // 0 front, 1 back, 2 left, 3 right, 4 top, 5 bottom, 6 the start view.
    void setView(int type);
    void setSymmetry(bool on);
    bool symmetry() const { return symmetryOn; }
    // Every key release of the view (Qt key code and modifier flags).
    void keyReleased(int key, int modifiers);

    // Grows a node from parent (see the symmetry rules in the .cpp); returns
    // the node the drag continues with, null for a null parent.
    Node* addNode(Node* parent, const Vec3& position, double radius, bool symmetric);
    void setNodePosition(Node* node, const Vec3& position, bool symmetric);
    // Radius at least 0.01.
    void setNodeRadius(Node* node, double radius, bool symmetric);
    void toggleSymmetryRoot(Node* node, const Vec3& normal);
    void addRecord(const OperationRecord& record);
    const QList<OperationRecord>& history() const { return records; }

    // The skeleton becomes the single first ball (a symmetry root).
    void resetSkeleton();
    // The current skeleton becomes the base of undo and replay (after an
    // edit loaded a stored design); the history is emptied.
    void setBaseFromSkeleton();
    void newProject();
    void undo();
    void startReplay();
    bool replaying() const { return isReplaying; }
    // Step 0 restores the base; step k applies record k - 1. Past the end:
    // the replay ends, the operation state signal is emitted and false
    // returned.
    bool replayStep(int index, bool refresh);
    void fitView();
    QString renderText() const;

    // Generates the node's mesh from the skeleton; what happened is in the
    // result (the mesh is empty after a failure).
    SurfaceResult generateMesh();

    SceneGraph::SkeletonBallsNode* sceneNode() const { return node; }
    SkeletonBalls& skeleton() const;

signals:
    void signalSymmetryStateChanged(bool t);
    void signalOperationChanged(int type);
    void signalStartReplay();
    void signalSetRenderText(QString text);
    void signalViewChanged(int viewtype);
    void signalCheckOperationState(bool enable, int type);
    // Ctrl+S while editable: the dialog saves the mesh.
    void signalSaveMeshRequested();

public slots:
    void slotTextChanged();
    void slotGenerateMesh();
    void slotDrawingStateChanged(bool t);

private:
    void applyRecord(const OperationRecord& record, bool refresh);
    void placeNode(Node* node, const Vec3& position, bool symmetric);
    Node* nodeById(int id) const;
    void emitOperationState();

    SceneGraph::SkeletonBallsNode* node;
    bool symmetryOn = true;
    QList<OperationRecord> records;
    bool isReplaying = false;
    int currentOperation = 0;
    QString viewText;
    QString symmetryText;
    QString operationText;
    // Stored form of the base skeleton; empty for the single first ball.
    QStringList baseSkeleton;
};

}  // namespace BMesh
}  // namespace ZEL
