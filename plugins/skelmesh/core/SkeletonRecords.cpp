/*
 * Turns a skeleton into a flat list of strings and reads it back. write emits three counts, then
 * each node's id, radius, position and edge ids, then per node a symmetry-root flag with optional
 * normal and a mirror flag with partner id and plane, then each edge's id and end ids, then each
 * inner ball. read walks the same order with a bounds-checked cursor and builds into a local
 * skeleton, moving it into out only when every record passes, so a failed read leaves out
 * untouched. Edge references are resolved after all edges exist, and mirrors after all nodes are
 * read.
 */
#include "plugins/skelmesh/core/SkeletonRecords.h"

#include "plugins/skelmesh/core/SkeletonBalls.h"

#include <algorithm>

namespace ZEL {
namespace BMesh {

namespace {

QString num(int v)
{
    return QString::number(v, 10);
}

QString num(double v)
{
    // Six significant digits, so 1.23456789 is written as 1.23457 and a read-back value can differ
    // from the one written.
    return QString::number(v, 'g', 6);
}

void appendVec(QStringList& list, const Vec3& v)
{
    list << num(v[0]) << num(v[1]) << num(v[2]);
}

// Sequential reader that refuses to run past the end of the list.
class Cursor {
public:
    explicit Cursor(const QStringList& l) : list(l) {}
    // Checks that n more strings remain before they are read; a negative n is refused.
    bool has(int n) const { return n >= 0 && pos + n <= list.size(); }
    // Text that does not parse reads as 0, since the ok flag is not asked for.
    int integer() { return list.at(pos++).toInt(nullptr, 10); }
    double real() { return list.at(pos++).toDouble(); }
    Vec3 vec()
    {
        const double x = real();
        const double y = real();
        const double z = real();
        return Vec3(x, y, z);
    }

private:
    const QStringList& list;
    int pos = 0;
};

}  // namespace

QStringList SkeletonRecords::write(const SkeletonBalls& skeleton)
{
    QStringList list;
    list << num(int(skeleton.nodes.size())) << num(int(skeleton.edges.size()))
         << num(int(skeleton.innerBalls.size()));
    for (const auto& node : skeleton.nodes) {
        list << num(node->id) << num(node->radius);
        appendVec(list, node->position);
        list << num(int(node->edges.size()));
        for (const Edge* edge : node->edges)
            list << num(edge->id);
    }
    for (const auto& node : skeleton.nodes) {
        list << num(node->isSymmetryRoot ? 1 : 0);
        if (node->isSymmetryRoot)
            appendVec(list, node->planeNormal);
        if (node->mirror) {
            list << num(1) << num(node->mirror->id);
            appendVec(list, node->planePoint);
            appendVec(list, node->planeNormal);
        } else {
            list << num(0);
        }
    }
    for (const auto& edge : skeleton.edges)
        list << num(edge->id) << num(edge->nodeA ? edge->nodeA->id : -1) << num(edge->nodeB ? edge->nodeB->id : -1);
    for (const auto& ball : skeleton.innerBalls) {
        list << num(ball->id) << num(ball->radius);
        appendVec(list, ball->position);
        // A ball with no edge is written with -1, which read rejects.
        list << num(ball->edge ? ball->edge->id : -1);
    }
    return list;
}

bool SkeletonRecords::read(const QStringList& list, SkeletonBalls& out)
{
    Cursor in(list);
    if (!in.has(3))
        return false;
    const int nodeCount = in.integer();
    const int edgeCount = in.integer();
    const int innerCount = in.integer();
    // Every entry takes at least one string: counts beyond the list's
    // length cannot be right (and must not size anything).
    if (nodeCount < 1 || edgeCount < 0 || innerCount < 0 || nodeCount > list.size() || edgeCount > list.size()
        || innerCount > list.size())
        return false;

    SkeletonBalls skeleton;
    std::vector<std::vector<int>> nodeEdgeIds(static_cast<size_t>(nodeCount));
    for (int n = 0; n < nodeCount; ++n) {
        // Six strings: id, radius, three coordinates and the edge count; the k edge ids are
        // checked right after.
        if (!in.has(6))
            return false;
        const int id = in.integer();
        const double radius = in.real();
        const Vec3 position = in.vec();
        const int k = in.integer();
        // Ids must run 0, 1, 2, ... in order, matching the index addNode hands out.
        if (id != n || k < 0 || !in.has(k))
            return false;
        skeleton.addNode(position, radius);
        // Edge ids are only stored here and checked against edgeCount once every edge exists.
        for (int e = 0; e < k; ++e)
            nodeEdgeIds[size_t(n)].push_back(in.integer());
    }
    std::vector<int> mirrorIds(size_t(nodeCount), -1);
    for (int n = 0; n < nodeCount; ++n) {
        Node* node = skeleton.nodes[size_t(n)].get();
        if (!in.has(1))
            return false;
        // Defaults for a record that carries no plane: the node's own position and the +y normal.
        node->planePoint = node->position;
        node->planeNormal = Vec3(0.0, 1.0, 0.0);
        node->isSymmetryRoot = in.integer() != 0;
        if (node->isSymmetryRoot) {
            if (!in.has(3))
                return false;
            // A mirror record read next overwrites this normal.
            node->planeNormal = in.vec();
        }
        if (!in.has(1))
            return false;
        if (in.integer() != 0) {
            // Seven strings: the partner id, then plane point and plane normal.
            if (!in.has(7))
                return false;
            mirrorIds[size_t(n)] = in.integer();
            node->planePoint = in.vec();
            node->planeNormal = in.vec();
            // The partner must be another node of this skeleton, never the node itself.
            if (mirrorIds[size_t(n)] < 0 || mirrorIds[size_t(n)] >= nodeCount || mirrorIds[size_t(n)] == n)
                return false;
        }
    }
    for (int n = 0; n < nodeCount; ++n) {
        const int m = mirrorIds[size_t(n)];
        // Pairing must be mutual: if n names m, m must name n back, so partners point at each
        // other as SkeletonBalls requires.
        if (m >= 0 && mirrorIds[size_t(m)] != n)
            return false;
        if (m >= 0)
            skeleton.nodes[size_t(n)]->mirror = skeleton.nodes[size_t(m)].get();
    }
    for (int e = 0; e < edgeCount; ++e) {
        if (!in.has(3))
            return false;
        const int id = in.integer();
        const int a = in.integer();
        const int b = in.integer();
        if (id != e || a < 0 || a >= nodeCount || b < 0 || b >= nodeCount)
            return false;
        // Edges are made directly rather than through addEdge, so their ends get no back reference
        // here; the node records supply those below.
        skeleton.edges.push_back(
            std::make_shared<Edge>(id, skeleton.nodes[size_t(a)].get(), skeleton.nodes[size_t(b)].get()));
    }
    for (int n = 0; n < nodeCount; ++n)
        for (int id : nodeEdgeIds[size_t(n)]) {
            if (id < 0 || id >= edgeCount)
                return false;
            // addEdgeRef skips duplicates, so an id repeated in one node's record is attached
            // once.
            skeleton.nodes[size_t(n)]->addEdgeRef(skeleton.edges[size_t(id)].get());
        }
    for (int b = 0; b < innerCount; ++b) {
        if (!in.has(6))
            return false;
        // Inner ball ids are taken as written, unlike node and edge ids.
        const int id = in.integer();
        const double radius = in.real();
        const Vec3 position = in.vec();
        const int edgeId = in.integer();
        if (edgeId < 0 || edgeId >= edgeCount)
            return false;
        skeleton.innerBalls.push_back(
            std::make_shared<InnerNode>(id, radius, position, skeleton.edges[size_t(edgeId)].get()));
    }
    // Colours are recomputed from each node's degree; the inner balls stay as read rather than
    // being rebuilt by refresh.
    skeleton.updateNodeColours();
    // Only now does out change; the local skeleton is left empty when it is destroyed.
    out.takeFrom(skeleton);
    return true;
}

}  // namespace BMesh
}  // namespace ZEL
