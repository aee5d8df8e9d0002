#include "app/model/BSPNode.h"

#include "app/model/MeshBoolean.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace ZEL {
namespace CSG {

int coplanarMode = 0;
int nodeCounter = 0;

namespace {

bool isCancelled(const MeshBoolean* engine)
{
    return engine && engine->cancelled;
}

void report(MeshBoolean* engine, double value)
{
    if (engine)
        engine->reportProgress(value);
}

// Scratch buffers of one tree build, reused from node to node.
struct BuildScratch {
    std::vector<int> types;
    std::vector<Vec3> front;
    std::vector<Vec3> back;
};

// Sorts one polygon into the node's own list (lying in the plane) or the
// front and back lists; a spanning polygon is cut into two new pieces.
template <typename Ptr>
void sortIntoNode(const Plane& plane, Ptr&& polygon, PolygonList& coplanar, PolygonList& front,
                  PolygonList& back, BuildScratch& s)
{
    const std::vector<Vec3>& v = polygon->vertices;
    const int n = static_cast<int>(v.size());
    if (static_cast<int>(s.types.size()) < n)
        s.types.resize(static_cast<size_t>(n));
    switch (plane.classify(v.data(), n, s.types.data())) {
    case Plane::COPLANAR:
        coplanar.push_back(std::forward<Ptr>(polygon));
        break;
    case Plane::FRONT:
        front.push_back(std::forward<Ptr>(polygon));
        break;
    case Plane::BACK:
        back.push_back(std::forward<Ptr>(polygon));
        break;
    default: {
        s.front.resize(static_cast<size_t>(2 * n));
        s.back.resize(static_cast<size_t>(2 * n));
        int nf = 0;
        int nb = 0;
        plane.cutSpanning(v.data(), n, s.types.data(), s.front.data(), nf, s.back.data(), nb);
        if (nf >= 3)
            front.push_back(std::make_shared<Polygon>(
                std::vector<Vec3>(s.front.begin(), s.front.begin() + nf), polygon->plane));
        if (nb >= 3)
            back.push_back(std::make_shared<Polygon>(
                std::vector<Vec3>(s.back.begin(), s.back.begin() + nb), polygon->plane));
        break;
    }
    }
}

// One node of the build: chooses the node's plane (unless it has one) and
// distributes the list. When movable is given (it is the list itself), its
// pointers are moved out instead of copied.
void buildNode(BSPNode* node, const PolygonList& list, PolygonList* movable, PolygonList& front,
               PolygonList& back, BuildScratch& s)
{
    if (!node->plane.isValid()) {
        const int n = static_cast<int>(list.size());
        if (n > BSPNode::kMaxPlanePolygons) {
            const Plane p = node->chooseSplitPlane(list);
            if (node->boxSize.raw(node->splitAxis) > BSPNode::kMinAxisSplitExtent)
                node->plane = p;
        }
        if (!node->plane.isValid())
            node->plane = list[static_cast<size_t>((n - 1) / 2)]->plane;
    }
    const Plane plane = node->plane;
    if (movable) {
        for (PolygonPtr& p : *movable)
            sortIntoNode(plane, std::move(p), node->polygons, front, back, s);
    } else {
        for (const PolygonPtr& p : list)
            sortIntoNode(plane, p, node->polygons, front, back, s);
    }
}

// ---------------------------------------------------------------------------
// Clipping. One list is sent down the tree with an explicit stack of frames.
// Pieces live in a scratch arena that is reused from polygon to polygon, so
// clipping allocates only for the polygons it hands out.

struct ClipPiece {
    const Vec3* whole;  // corners of the source polygon when the piece is all of it
    uint32_t begin;     // otherwise the corners in the arena
    uint32_t count;
    uint32_t source;    // index of the polygon in the clipped list
};

struct ClipFrame {
    const BSPNode* node;
    uint32_t listBegin, listEnd;
    uint32_t frontBegin, frontEnd;
    uint32_t backBegin, backEnd;
    int stage;
    bool frontRemoved;
    bool backRemoved;
};

class Clipper {
public:
    Clipper(const PolygonList& sources, PolygonList& out) : sources_(sources), out_(out) {}

    // Clips sources [first, first + count) as one list; returns whether
    // anything of it was cut away.
    bool clip(const BSPNode* root, size_t first, size_t count)
    {
        verts_.clear();
        pieces_.clear();
        frames_.clear();
        for (size_t i = first; i < first + count; ++i) {
            const Polygon& p = *sources_[i];
            pieces_.push_back({p.vertices.data(), 0, static_cast<uint32_t>(p.vertices.size()),
                               static_cast<uint32_t>(i)});
        }
        frames_.push_back(
            {root, 0, static_cast<uint32_t>(pieces_.size()), 0, 0, 0, 0, 0, false, false});
        bool result = false;
        while (!frames_.empty()) {
            const size_t top = frames_.size() - 1;
            ClipFrame f = frames_[top];
            if (f.stage == 0) {
                split(f);
                f.stage = 1;
                if (f.frontEnd > f.frontBegin && f.node->front) {
                    frames_[top] = f;
                    push(f.node->front, f.frontBegin, f.frontEnd);
                    continue;  // the child's result lands in frontRemoved
                }
            }
            if (f.stage == 1) {
                f.stage = 2;
                if (f.backEnd > f.backBegin) {
                    if (f.node->back) {
                        frames_[top] = f;
                        push(f.node->back, f.backBegin, f.backEnd);
                        continue;  // the child's result lands in backRemoved
                    }
                    f.backRemoved = true;  // behind a leaf: inside, dropped
                }
            }
            // Exactly one side lost something: the other side survived whole
            // but the list as a whole was cut, so hand out that side's pieces.
            if (f.frontRemoved != f.backRemoved) {
                if (f.frontRemoved)
                    handOut(f.backBegin, f.backEnd);
                else
                    handOut(f.frontBegin, f.frontEnd);
            }
            result = f.frontRemoved || f.backRemoved;
            frames_.pop_back();
            if (!frames_.empty()) {
                ClipFrame& parent = frames_.back();
                if (parent.stage == 1)
                    parent.frontRemoved = result;
                else
                    parent.backRemoved = result;
            }
        }
        return result;
    }

private:
    void push(const BSPNode* node, uint32_t begin, uint32_t end)
    {
        frames_.push_back({node, begin, end, 0, 0, 0, 0, 0, false, false});
    }

    const Vec3* corners(const ClipPiece& p) const
    {
        return p.whole ? p.whole : verts_.data() + p.begin;
    }

    // Splits the frame's list by its node's plane into a front range and a
    // back range appended to the piece list.
    void split(ClipFrame& f)
    {
        const BSPNode* node = f.node;
        f.frontBegin = static_cast<uint32_t>(pieces_.size());
        backTmp_.clear();
        if (!node->plane.isValid()) {
            // A node without a plane (a tree of no polygons) cuts nothing.
            for (uint32_t i = f.listBegin; i < f.listEnd; ++i)
                pieces_.push_back(pieces_[i]);
        } else {
            const Plane& plane = node->plane;
            for (uint32_t i = f.listBegin; i < f.listEnd; ++i) {
                const ClipPiece p = pieces_[i];
                const int n = static_cast<int>(p.count);
                if (static_cast<int>(types_.size()) < n)
                    types_.resize(static_cast<size_t>(n));
                const int type = plane.classify(corners(p), n, types_.data());
                if (type == Plane::COPLANAR) {
                    const bool sameFacing =
                        dot(plane.normal, sources_[p.source]->plane.normal) > 0.0;
                    bool toFront = false;
                    if (coplanarMode == 0)
                        toFront = !sameFacing;
                    else if (coplanarMode == 2)
                        toFront = sameFacing;
                    if (toFront)
                        pieces_.push_back(p);
                    else
                        backTmp_.push_back(p);
                } else if (type == Plane::FRONT) {
                    pieces_.push_back(p);
                } else if (type == Plane::BACK) {
                    backTmp_.push_back(p);
                } else {
                    const size_t base = verts_.size();
                    const size_t need = base + 4 * static_cast<size_t>(n);
                    if (verts_.capacity() < need)
                        verts_.reserve(std::max(need, 2 * verts_.capacity()));
                    verts_.resize(need);
                    int nf = 0;
                    int nb = 0;
                    Vec3* frontOut = verts_.data() + base;
                    Vec3* backOut = frontOut + 2 * n;
                    plane.cutSpanning(corners(p), n, types_.data(), frontOut, nf, backOut, nb);
                    if (nf >= 3)
                        pieces_.push_back({nullptr, static_cast<uint32_t>(base),
                                           static_cast<uint32_t>(nf), p.source});
                    if (nb >= 3)
                        backTmp_.push_back({nullptr, static_cast<uint32_t>(base + 2 * n),
                                            static_cast<uint32_t>(nb), p.source});
                }
            }
        }
        f.frontEnd = static_cast<uint32_t>(pieces_.size());
        f.backBegin = f.frontEnd;
        pieces_.insert(pieces_.end(), backTmp_.begin(), backTmp_.end());
        f.backEnd = static_cast<uint32_t>(pieces_.size());
    }

    void handOut(uint32_t begin, uint32_t end)
    {
        for (uint32_t i = begin; i < end; ++i) {
            const ClipPiece p = pieces_[i];
            const PolygonPtr& source = sources_[p.source];
            if (p.whole) {
                out_.push_back(source);
            } else {
                const Vec3* c = verts_.data() + p.begin;
                out_.push_back(
                    std::make_shared<Polygon>(std::vector<Vec3>(c, c + p.count), source->plane));
            }
        }
    }

    const PolygonList& sources_;
    PolygonList& out_;
    std::vector<Vec3> verts_;
    std::vector<ClipPiece> pieces_;
    std::vector<ClipPiece> backTmp_;
    std::vector<ClipFrame> frames_;
    std::vector<int> types_;
};

}  // namespace

BSPNode::BSPNode(const PolygonList& polygons, double from, double to, MeshBoolean* engine)
{
    nodeCounter = 1;
    build(polygons, from, to, engine);
}

BSPNode::~BSPNode()
{
    // Children are deleted from an explicit stack after being detached, so
    // no destructor recurses.
    std::vector<BSPNode*> stack;
    if (front)
        stack.push_back(front);
    if (back)
        stack.push_back(back);
    front = back = nullptr;
    while (!stack.empty()) {
        BSPNode* node = stack.back();
        stack.pop_back();
        if (node->front)
            stack.push_back(node->front);
        if (node->back)
            stack.push_back(node->back);
        node->front = node->back = nullptr;
        delete node;
    }
}

void BSPNode::build(const PolygonList& input, double from, double to, MeshBoolean* engine)
{
    if (input.empty() || isCancelled(engine))
        return;

    struct Task {
        BSPNode* parent;
        bool front;
        PolygonList list;
    };
    std::vector<Task> stack;
    BuildScratch scratch;

    // The back task goes below the front task, so the front subtree is
    // complete before the back child is made: the order of a depth-first
    // recursion, without its depth on the call stack.
    auto expand = [&](BSPNode* node, const PolygonList& list, PolygonList* movable) {
        PolygonList f;
        PolygonList b;
        buildNode(node, list, movable, f, b, scratch);
        if (!b.empty())
            stack.push_back({node, false, std::move(b)});
        if (!f.empty())
            stack.push_back({node, true, std::move(f)});
    };

    expand(this, input, nullptr);

    const double range = to - from;
    while (!stack.empty()) {
        if (isCancelled(engine))
            return;
        Task task = std::move(stack.back());
        stack.pop_back();
        BSPNode*& child = task.front ? task.parent->front : task.parent->back;
        if (!child) {
            child = new BSPNode();
            ++nodeCounter;
            if (nodeCounter % kNodesPerProgress == 0) {
                const int k = nodeCounter / kNodesPerProgress;
                report(engine, from + range * (1.0 - std::ldexp(1.0, -k)));
            }
        }
        expand(child, task.list, &task.list);
    }
}

Plane BSPNode::chooseSplitPlane(const PolygonList& list)
{
    bool first = true;
    Vec3 lo;
    Vec3 hi;
    for (const PolygonPtr& p : list) {
        for (const Vec3& v : p->vertices) {
            if (first) {
                lo = hi = v;
                first = false;
            } else {
                lo.minimize(v);
                hi.maximize(v);
            }
        }
    }
    boxMin = lo;
    boxSize = hi - lo;
    splitAxis = 0;
    if (boxSize.raw(1) > boxSize.raw(0))
        splitAxis = 1;
    if (boxSize.raw(2) > boxSize.raw(splitAxis))
        splitAxis = 2;
    Vec3 normal;
    normal.raw(splitAxis) = 1.0;
    return Plane(normal, boxMin.raw(splitAxis) + boxSize.raw(splitAxis) / 2.0);
}

void BSPNode::invert()
{
    std::vector<BSPNode*> stack{this};
    while (!stack.empty()) {
        BSPNode* node = stack.back();
        stack.pop_back();
        node->plane.flip();
        std::swap(node->front, node->back);
        if (node->front)
            stack.push_back(node->front);
        if (node->back)
            stack.push_back(node->back);
    }
}

void BSPNode::clipPolygons(const PolygonList& list, PolygonList& out, bool& removed) const
{
    removed = false;
    if (list.empty())
        return;
    Clipper clipper(list, out);
    removed = clipper.clip(this, 0, list.size());
}

void BSPNode::clipTo(const PolygonList& list, PolygonList& out, double from, double to,
                     MeshBoolean* engine) const
{
    const size_t n = list.size();
    if (n == 0)
        return;
    const double step = (to - from) / static_cast<double>(n);
    Clipper clipper(list, out);
    for (size_t d = 1; d <= n; ++d) {
        if (!clipper.clip(this, d - 1, 1))
            out.push_back(list[d - 1]);
        if (d % kPolygonsPerProgress == 0) {
            if (isCancelled(engine))
                return;
            report(engine, from + static_cast<double>(d) * step);
        }
    }
    if (!isCancelled(engine))
        report(engine, to);
}

namespace {

using TreePtr = std::shared_ptr<BSPNode>;

// The shared frame of the three operations: the tree of a (first 5% of the
// range), the tree of b (to 10%), then the first clip (to 55%) and the
// second clip (to the end). prepareFirst and prepareSecond adjust a tree
// before its clip; beforeSecond runs just before the second clip. The tree
// of b goes as soon as its clip is done.
template <typename F1, typename F2, typename F3>
void clipBoth(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
              MeshBoolean* engine, int firstMode, F1 prepareFirst, int secondMode,
              F2 prepareSecond, F3 beforeSecond)
{
    const double d = to - from;
    TreePtr ta = std::make_shared<BSPNode>(a, from, from + 0.05 * d, engine);
    if (isCancelled(engine))
        return;
    TreePtr tb = std::make_shared<BSPNode>(b, from + 0.05 * d, from + 0.1 * d, engine);
    if (isCancelled(engine))
        return;
    report(engine, from + 0.1 * d);
    prepareFirst(*tb);
    coplanarMode = firstMode;
    tb->clipTo(a, out, from + 0.1 * d, from + 0.55 * d, engine);
    tb.reset();
    if (isCancelled(engine))
        return;
    prepareSecond(*ta);
    beforeSecond();
    coplanarMode = secondMode;
    ta->clipTo(b, out, from + 0.55 * d, to, engine);
}

void keep(BSPNode&) {}

}  // namespace

void unitePolygons(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
                   MeshBoolean* engine)
{
    if (a.empty() || b.empty()) {
        out.insert(out.end(), a.begin(), a.end());
        out.insert(out.end(), b.begin(), b.end());
        report(engine, to);
        return;
    }
    // A shared face is kept from a only: a's copy goes to the front of b's
    // tree, b's copy to the back of a's.
    clipBoth(a, b, out, from, to, engine, 2, keep, 1, keep, [] {});
}

void intersectPolygons(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
                       MeshBoolean* engine)
{
    if (a.empty() || b.empty()) {
        report(engine, to);
        return;
    }
    auto invert = [](BSPNode& tree) { tree.invert(); };
    clipBoth(a, b, out, from, to, engine, 0, invert, 1, invert, [] {});
}

void subtractPolygons(PolygonList& a, PolygonList& b, PolygonList& out, double from, double to,
                      MeshBoolean* engine)
{
    if (a.empty() || b.empty()) {
        out.insert(out.end(), a.begin(), a.end());
        report(engine, to);
        return;
    }
    auto invert = [](BSPNode& tree) { tree.invert(); };
    auto flipB = [&b] {
        for (const PolygonPtr& p : b)
            p->flip();
    };
    clipBoth(a, b, out, from, to, engine, 0, keep, 1, invert, flipB);
}

}  // namespace CSG
}  // namespace ZEL
