/*
 * Keeps the edit history as a list of records and rebuilds the skeleton from it. Undo and replay
 * restore the base skeleton, then reapply records through applyRecord, which calls the same
 * node-editing methods the mouse operations use live. At most one operation handler sits on the
 * scene node; it is found by the shared handler name and removed before each install and at
 * destruction. The status text joins the operation, view and symmetry parts, and it is emitted
 * again whenever one of them changes.
 */
#include "plugins/skelmesh/editing/OperationManager.h"

#include "plugins/scenegraph/Camera.h"
#include "plugins/scenegraph/TrackBallManipulator.h"
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SkeletonRecords.h"
#include "plugins/skelmesh/editing/OperationAdd.h"
#include "plugins/skelmesh/editing/OperationMove.h"
#include "plugins/skelmesh/editing/OperationScale.h"
#include "plugins/skelmesh/editing/OperationSymmetryRoot.h"
#include "plugins/skelmesh/view/SkeletonBallsNode.h"

#include <cmath>

namespace ZEL {
namespace BMesh {

namespace {
// Equals the name every operation reports from handlerName(), which is how the installed operation
// is found for removal.
const char* const kHandlerName = "BMesh:OperationEventHandler";
}

OperationManager::OperationManager(SceneGraph::SkeletonBallsNode* node_, QObject* parent)
    : QObject(parent), node(node_)
{
    // baseSkeleton is still empty here, so the skeleton becomes the single first ball.
    resetSkeleton();
    symmetryText = tr("Symmetry:On");
    setOperation(1);
    node->manipulator->setFrontView();
    viewText = tr("View:Front");
    emit signalSetRenderText(renderText());
    node->update();
    skeleton().refresh();
}

OperationManager::~OperationManager()
{
    if (node)
        node->removeEventHandlers(kHandlerName);
}

SkeletonBalls& OperationManager::skeleton() const
{
    return *node->skeleton;
}

bool OperationManager::isEditable() const
{
    return !isReplaying && node->showSkeleton;
}

void OperationManager::setOperation(int type)
{
    // Removed first so at most one operation is installed; an unknown type leaves none and sets
    // the operation to 0.
    node->removeEventHandlers(kHandlerName);
    std::shared_ptr<SceneGraph::EventHandler> handler;
    switch (type) {
    case 1:
        handler = std::make_shared<OperationAdd>(this);
        operationText = tr("Operation: Add Node");
        break;
    case 2:
        handler = std::make_shared<OperationMove>(this);
        operationText = tr("Operation: Move Node");
        break;
    case 3:
        handler = std::make_shared<OperationScale>(this);
        operationText = tr("Operation: Scale Node");
        break;
    case 4:
        handler = std::make_shared<OperationSymmetryRoot>(this);
        operationText = tr("Operation: Set Symmetry Root");
        break;
    default:
        break;
    }
    if (handler) {
        node->addEventHandler(handler);
        currentOperation = type;
    } else {
        currentOperation = 0;
    }
    emit signalSetRenderText(renderText());
}

void OperationManager::setView(int type)
{
    auto& camera = *node->manipulator;
    switch (type) {
    case 0:
        camera.setFrontView();
        viewText = tr("View:Front");
        break;
    case 1:
        camera.setBackView();
        viewText = tr("View:Back");
        break;
    case 2:
        camera.setLeftView();
        viewText = tr("View:Left");
        break;
    case 3:
        camera.setRightView();
        viewText = tr("View:Right");
        break;
    case 4:
        camera.setTopView();
        viewText = tr("View:Top");
        break;
    case 5:
        camera.setBottomView();
        viewText = tr("View:Bottom");
        break;
    case 6:
        camera.resetView();
        break;
    default:
        break;
    }
    emit signalSetRenderText(renderText());
    node->update();
}

void OperationManager::setSymmetry(bool on)
{
    if (on == symmetryOn)
        return;
    symmetryOn = on;
    symmetryText = on ? tr("Symmetry:On") : tr("Symmetry:Off");
    emit signalSetRenderText(renderText());
    emit signalSymmetryStateChanged(on);
}

void OperationManager::keyReleased(int key, int modifiers)
{
    // These keys work even when editing is off, for example during a replay; Key_1 to Key_6 give
    // views 0 to 5, so Key_3 selects the left view.
    if (key == Qt::Key_Space) {
        fitView();
    } else if (key >= Qt::Key_1 && key <= Qt::Key_6) {
        setView(key - Qt::Key_1);
        emit signalViewChanged(key - Qt::Key_1);
    }
    if (!isEditable())
        return;
    // Exact match: with Ctrl+Shift held, S toggles symmetry instead of asking for a save, and Z
    // does nothing.
    const bool control = modifiers == Qt::ControlModifier;
    switch (key) {
    case Qt::Key_Q:
    case Qt::Key_W:
    case Qt::Key_E:
    case Qt::Key_R: {
        const int type = key == Qt::Key_Q ? 1 : key == Qt::Key_W ? 2 : key == Qt::Key_E ? 3 : 4;
        setOperation(type);
        emit signalOperationChanged(type);
        break;
    }
    case Qt::Key_S:
        if (control)
            emit signalSaveMeshRequested();
        else
            setSymmetry(!symmetryOn);
        break;
    case Qt::Key_Z:
        if (control)
            undo();
        break;
    case Qt::Key_P:
        startReplay();
        break;
    case Qt::Key_M:
        fitView();
        break;
    default:
        break;
    }
}

Node* OperationManager::addNode(Node* parent, const Vec3& position, double radius, bool symmetric)
{
    if (!parent)
        return nullptr;
    SkeletonBalls& s = skeleton();
    Node* first = s.addNode(position, radius);
    s.addEdge(parent, first);
    // Without symmetry the parent is unpaired and only one node is made.
    if (!symmetric) {
        parent->unpair();
        return first;
    }
    auto pairWithPlane = [&](Node* a, Node* b) {
        Node::pair(a, b);
        for (Node* n : {a, b}) {
            n->planePoint = parent->planePoint;
            n->planeNormal = parent->planeNormal;
        }
        a->updateMirror();
    };
    // A child of a symmetry root gets a paired sibling that is also attached to the root; the
    // second node is returned for the drag.
    if (parent->isSymmetryRoot) {
        Node* second = s.addNode(position, radius);
        s.addEdge(parent, second);
        pairWithPlane(first, second);
        return second;
    }
    // A non-root parent with no mirror gets one child and no pairing, even with symmetry on.
    if (!parent->mirror)
        return first;
    // Otherwise the mirror child hangs from the parent's mirror, and the first node is returned.
    Node* second = s.addNode(position, radius);
    s.addEdge(parent->mirror, second);
    pairWithPlane(first, second);
    return first;
}

void OperationManager::placeNode(Node* n, const Vec3& position, bool symmetric)
{
    n->position = position;
    if (symmetric)
        n->updateMirror();
    else
        n->unpair();
}

void OperationManager::setNodePosition(Node* n, const Vec3& position, bool symmetric)
{
    if (n)
        placeNode(n, position, symmetric);
}

void OperationManager::setNodeRadius(Node* n, double radius, bool symmetric)
{
    if (!n)
        return;
    // A radius of -0.5 or 0 becomes 0.01.
    n->radius = std::max(radius, 0.01);
    if (symmetric)
        n->updateMirror();
    else
        n->unpair();
}

void OperationManager::toggleSymmetryRoot(Node* n, const Vec3& normal)
{
    if (!n)
        return;
    n->unpair();
    n->isSymmetryRoot = !n->isSymmetryRoot;
    // The plane passes through the node's centre; the normal comes from the caller, which during
    // replay is the record's position field.
    n->planePoint = n->position;
    n->planeNormal = normal;
}

void OperationManager::addRecord(const OperationRecord& record)
{
    records.append(record);
    node->buffersDirty = true;
}

void OperationManager::resetSkeleton()
{
    SkeletonBalls& s = skeleton();
    s.clear();
    // A stored base that reads back is kept as it is; when there is none, or the read fails, the
    // single first ball is added.
    if (!baseSkeleton.isEmpty() && SkeletonRecords::read(baseSkeleton, s))
        return;
    // The first ball has radius 0.1 at the origin and is a symmetry root whose plane has the
    // normal (0, 1, 0) through its centre.
    Node* first = s.addNode(Vec3(0, 0, 0), 0.1);
    first->isSymmetryRoot = true;
    first->planePoint = first->position;
    first->planeNormal = Vec3(0, 1, 0);
}

void OperationManager::setBaseFromSkeleton()
{
    baseSkeleton = SkeletonRecords::write(skeleton());
    records.clear();
}

void OperationManager::newProject()
{
    // Cleared before the reset so the skeleton falls back to the single first ball.
    baseSkeleton.clear();
    resetSkeleton();
    records.clear();
    symmetryText = tr("Symmetry:On");
    symmetryOn = true;
    setOperation(1);
    node->manipulator->setFrontView();
    viewText = tr("View:Front");
    emit signalSetRenderText(renderText());
    node->update();
    node->selectedNode = -1;
    skeleton().refresh();
    node->update();
}

void OperationManager::undo()
{
    if (records.isEmpty())
        return;
    // Rebuilds everything but the last record: with 3 records, step 0 restores the base, steps 1
    // and 2 apply records 0 and 1, and record 2 is then dropped. The steps skip the refresh, and
    // one refresh runs at the end.
    for (int i = 0; i < records.size(); ++i)
        replayStep(i, false);
    records.removeLast();
    // Indices of the old skeleton may not exist after the rebuild, so the selection is cleared.
    node->selectedNode = -1;
    skeleton().refresh();
}

void OperationManager::startReplay()
{
    if (isReplaying)
        return;
    isReplaying = true;
    emit signalCheckOperationState(false, 1);
    emit signalStartReplay();
}

Node* OperationManager::nodeById(int id) const
{
    const auto& nodes = skeleton().nodes;
    // Ids are used directly as indices into the node list; an id out of range gives null, which
    // every edit method ignores.
    if (id < 0 || id >= int(nodes.size()))
        return nullptr;
    return nodes[size_t(id)].get();
}

void OperationManager::applyRecord(const OperationRecord& r, bool)
{
    switch (r.type) {
    case OperationRecord::Add: {
        // The parent is grown with the recorded radius, then the recorded node is placed at its
        // final dragged position; a parent id of -1 adds nothing.
        addNode(nodeById(r.parentId), r.position, r.value, r.symmetric);
        setNodePosition(nodeById(r.nodeId), r.position, r.symmetric);
        break;
    }
    case OperationRecord::Move:
        setNodePosition(nodeById(r.nodeId), r.position, r.symmetric);
        break;
    case OperationRecord::Scale:
        setNodeRadius(nodeById(r.nodeId), r.value, r.symmetric);
        break;
    case OperationRecord::SymmetryRoot:
        toggleSymmetryRoot(nodeById(r.nodeId), r.position);
        break;
    default:
        break;
    }
}

bool OperationManager::replayStep(int index, bool refresh)
{
    // Valid steps run from 0 to the number of records, so there is one more step than records; a
    // negative index also ends the replay.
    if (index >= 0 && index <= records.size()) {
        if (index == 0)
            resetSkeleton();
        else
            applyRecord(records[index - 1], refresh);
        if (refresh)
            skeleton().refresh();
        return true;
    }
    isReplaying = false;
    emitOperationState();
    return false;
}

void OperationManager::emitOperationState()
{
    emit signalCheckOperationState(node->showSkeleton, 0);
}

void OperationManager::fitView()
{
    const auto& nodes = skeleton().nodes;
    if (nodes.empty())
        return;
    Vec3 lo = nodes.front()->position;
    Vec3 hi = lo;
    for (const auto& n : nodes) {
        // Each ball is bounded by a cube of half-size 2√3·r: for r = 0.1, h ≈ 0.346.
        const double h = std::sqrt(3.0) * 2.0 * n->radius;
        for (int c = 0; c < 8; ++c) {
            const Vec3 p = n->position + Vec3(c & 1 ? h : -h, c & 2 ? h : -h, c & 4 ? h : -h);
            lo.minimize(p);
            hi.maximize(p);
        }
    }
    // Dividing the box diagonal by √3 gives the cube's edge: the lone first ball at the origin
    // gives d ≈ 0.69 and an eye about 1.04 from the origin.
    const double d = (hi - lo).length() / std::sqrt(3.0);
    auto& camera = *node->camera;
    camera.eye = (camera.eye - camera.center).normalized() * (1.5 * d);
    node->update();
}

QString OperationManager::renderText() const
{
    // For example "Operation: Add Node;  View:Front;  Symmetry:On".
    return operationText + QStringLiteral(";  ") + viewText + QStringLiteral(";  ") + symmetryText;
}

SurfaceResult OperationManager::generateMesh()
{
    const SurfaceResult result = buildSkeletonSurface(skeleton(), *node->mesh);
    node->buffersDirty = true;
    return result;
}

void OperationManager::slotGenerateMesh()
{
    generateMesh();
}

void OperationManager::slotTextChanged()
{
    emit signalSetRenderText(renderText());
}

void OperationManager::slotDrawingStateChanged(bool t)
{
    node->showSkeleton = t;
    // Turning the skeleton on returns to the front view through the same path as pressing 1, which
    // also emits signalViewChanged(0).
    if (t)
        keyReleased(Qt::Key_1, 0);
    node->update();
    if (isReplaying)
        emit signalCheckOperationState(false, 1);
    else
        emitOperationState();
}

}  // namespace BMesh
}  // namespace ZEL
