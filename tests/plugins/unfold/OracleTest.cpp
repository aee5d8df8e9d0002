/*
 * Runs Scissor, which works from a log and a grid, and the direct LiteralScissor on the same
 * meshes through the same call sequence. Every output must be equal: printed messages, each face's
 * net, each edge's fold class, and every field of every net record in order.
 */
#include "LiteralScissor.h"
#include "UnfoldMeshes.h"

#include "plugins/unfold/unfolder/Scissor.h"

#include <gtest/gtest.h>

using namespace ZEL;

namespace {

// Holds copies of everything an unfolder hands out, so the results outlive the unfolder.
struct Result {
    std::vector<NetRecord> records;
    std::vector<int> faceNet;
    std::vector<int> edgeClass;
    std::string messages;
};

// Calls setMesh, initialize, unfoldAll and exportNets in the order the unfolders need, on a fresh
// unfolder each time.
template <typename Unfolder>
Result run(const OMesh& mesh)
{
    Unfolder unfolder;
    Result r;
    std::vector<NetRecord*> records;
    // Standard output is captured across the whole run so the printed messages are compared too.
    testing::internal::CaptureStdout();
    unfolder.setMesh(mesh);
    unfolder.initialize();
    unfolder.unfoldAll();
    unfolder.exportNets(records, r.faceNet, r.edgeClass);
    r.messages = testing::internal::GetCapturedStdout();
    // The records handed out live only as long as the unfolder, which is destroyed on return, so
    // each one is copied here.
    for (const NetRecord* record : records)
        r.records.push_back(*record);
    return r;
}

}  // namespace

// The unfolder undoes failed attempts from a log and finds crossings in a
// grid; it must give exactly what the direct form gives.
TEST(UnfolderOracle, SameNetsAsTheDirectForm)
{
    struct Case {
        const char* name;
        OMesh mesh;
    } cases[] = {
        {"square", UnfoldMeshes::square()},
        {"zigzag strip", UnfoldMeshes::zigzag(9)},
        {"cube", UnfoldMeshes::cube(3)},
        {"two cubes", UnfoldMeshes::twoCubes()},
        {"smooth sphere", UnfoldMeshes::sphere(12, 24)},
        {"rough sphere", UnfoldMeshes::rough(8, 14, 0.2)},
        {"rougher sphere", UnfoldMeshes::rough(10, 20, 0.35, 11)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result fast = run<Scissor>(c.mesh);
        const Result literal = run<LiteralScissor>(c.mesh);
        EXPECT_EQ(fast.messages, literal.messages);
        EXPECT_EQ(fast.faceNet, literal.faceNet);
        EXPECT_EQ(fast.edgeClass, literal.edgeClass);
        ASSERT_EQ(fast.records.size(), literal.records.size());
        for (size_t k = 0; k < fast.records.size(); ++k) {
            SCOPED_TRACE(k);
            const NetRecord& a = fast.records[k];
            const NetRecord& b = literal.records[k];
            EXPECT_EQ(a.points, b.points);
            EXPECT_EQ(a.triangles, b.triangles);
            EXPECT_EQ(a.faces, b.faces);
            EXPECT_EQ(a.edges, b.edges);
            EXPECT_EQ(a.edgeSources, b.edgeSources);
            EXPECT_EQ(a.classes, b.classes);
        }
        // Requires at least one net, so two empty results cannot pass the comparison.
        EXPECT_GT(fast.records.size(), 0u);
    }
}
