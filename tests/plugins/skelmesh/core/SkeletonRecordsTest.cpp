/*
 * Tests check SkeletonRecords, which writes a SkeletonBalls to a flat QStringList and reads one
 * back. A lone symmetry root gives fourteen entries. A write, read, write round trip gives the
 * same list and restores node ids, mirror pairs, the root flag, colours and edge order. A
 * malformed list makes read() return false and leaves the target as it was.
 */
#include "plugins/skelmesh/core/SkeletonBalls.h"
#include "plugins/skelmesh/core/SkeletonRecords.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::BMesh;

namespace {

// A lone symmetry root whose mirror plane passes through it with normal +y. The round trip and
// every failure case start from this.
void makeDefault(SkeletonBalls& s)
{
    Node* root = s.addNode(Vec3(0, 0, 0), 0.1);
    root->isSymmetryRoot = true;
    root->planePoint = root->position;
    root->planeNormal = Vec3(0, 1, 0);
}

// Root with a mirrored pair of children and a chain below one of them.
void makeSymmetric(SkeletonBalls& s)
{
    makeDefault(s);
    Node* root = s.nodes[0].get();
    Node* a = s.addNode(Vec3(0.3, 0.4, 0.1), 0.15);
    Node* b = s.addNode(Vec3(0.3, -0.4, 0.1), 0.15);
    s.addEdge(root, a);
    s.addEdge(root, b);
    // a and b lie mirrored across y=0, the root's plane.
    Node::pair(a, b);
    for (Node* n : {a, b}) {
        n->planePoint = root->position;
        n->planeNormal = Vec3(0, 1, 0);
    }
    Node* c = s.addNode(Vec3(1.23456789, 0.5, 0), 0.2);
    s.addEdge(a, c);
    s.refresh();
}

}  // namespace

TEST(SkeletonRecords, DefaultSkeletonWritesFourteenEntries)
{
    SkeletonBalls s;
    makeDefault(s);
    // The list opens with three counts, the node count first and the edge count second, then the
    // node's fields.
    EXPECT_EQ(SkeletonRecords::write(s).join(","), QString("1,0,0,0,0.1,0,0,0,0,1,0,1,0,0"));
}

TEST(SkeletonRecords, WriteReadWriteIsIdentical)
{
    SkeletonBalls s;
    makeSymmetric(s);
    const QStringList first = SkeletonRecords::write(s);
    // Numbers are written with six significant digits, so 1.23456789 becomes 1.23457.
    EXPECT_TRUE(first.contains("1.23457"));
    SkeletonBalls back;
    ASSERT_TRUE(SkeletonRecords::read(first, back));
    EXPECT_EQ(SkeletonRecords::write(back), first);
    ASSERT_EQ(back.nodes.size(), 4u);
    for (size_t i = 0; i < back.nodes.size(); ++i)
        EXPECT_EQ(back.nodes[i]->id, int(i));
    EXPECT_EQ(back.nodes[1]->mirror, back.nodes[2].get());
    EXPECT_EQ(back.nodes[2]->mirror, back.nodes[1].get());
    EXPECT_TRUE(back.nodes[0]->isSymmetryRoot);
    // The root has two edges, so it comes back blue, matching the edge-count colour rule.
    EXPECT_EQ(back.nodes[0]->colour, Vec4(0, 0, 1, 1));
    // edges[2] is a–c, the third edge added, so edge order survives the trip.
    EXPECT_EQ(back.edges[2]->nodeA, back.nodes[1].get());
}

TEST(SkeletonRecords, BadListsChangeNothing)
{
    SkeletonBalls source;
    makeSymmetric(source);
    const QStringList good = SkeletonRecords::write(source);

    std::vector<std::pair<const char*, QStringList>> cases;
    cases.push_back({"empty", {}});
    cases.push_back({"counts only", {"1", "0", "0"}});
    cases.push_back({"short by one", good.mid(0, good.size() - 1)});
    cases.push_back({"half", good.mid(0, good.size() / 2)});
    QStringList huge = good;
    // A node count far beyond the entries present must be refused, not trusted.
    huge[0] = "2000000000";
    cases.push_back({"huge node count", huge});
    QStringList negative = good;
    negative[1] = "-1";
    cases.push_back({"negative edge count", negative});
    QStringList badEdge = good;
    // 99 is an edge id no edge has.
    badEdge[3 + 6] = "99";  // node 0's first edge id
    cases.push_back({"missing edge id", badEdge});
    QStringList zeroNodes {"0", "0", "0"};
    cases.push_back({"no nodes", zeroNodes});
    SkeletonBalls defaults;
    makeDefault(defaults);
    QStringList badMirror = SkeletonRecords::write(defaults);
    badMirror[13] = "1";  // node 0 claims a mirror...
    badMirror << "5" << "0" << "0" << "0" << "0" << "1" << "0";  // ...that does not exist
    cases.push_back({"missing mirror id", badMirror});

    for (const auto& [name, list] : cases) {
        SkeletonBalls target;
        makeDefault(target);
        const QStringList before = SkeletonRecords::write(target);
        // Each bad list must fail and leave the default target exactly as it wrote before.
        EXPECT_FALSE(SkeletonRecords::read(list, target)) << name;
        EXPECT_EQ(SkeletonRecords::write(target), before) << name;
    }
}
