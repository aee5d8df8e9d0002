/*
 * Tests the tree of groups that holds models. The tree is built with addChild and addModel,
 * flattened by encode into a list of letters and a list of ints, and rebuilt by decode from those
 * lists and a map of models by id. A helper struct owns every model and node a test makes. decode
 * appends the nodes it builds to that same list, so they are freed with the rest. Other tests
 * cover the ids given to decoded nodes, damaged codes, adding the same thing twice, clear, and
 * collecting visible models.
 */
#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace ZEL;

namespace {

// Owns the models and nodes a test makes.
struct Forest {
    // Each model sits in its own heap block, so the pointers handed out by model() stay valid when
    // the vector grows.
    std::vector<std::unique_ptr<Model3D>> models;
    QList<ModelGroupTree*> nodes;

    // The destructor body runs before any member is destroyed, so the nodes are deleted while the
    // models they point at still exist.
    ~Forest() { qDeleteAll(nodes); }

    Model3D* model(int id)
    {
        models.push_back(std::make_unique<Model3D>());
        models.back()->setId(id);
        return models.back().get();
    }
    ModelGroupTree* node(int id)
    {
        // Each node is made with no parent. decode appends to this same list, so nodes it builds
        // are freed here too.
        nodes.append(new ModelGroupTree(nullptr, id));
        return nodes.back();
    }
    QMap<int, Model3D*> byId() const
    {
        // Keyed by id, so a later model with the same id replaces an earlier one in the map.
        QMap<int, Model3D*> map;
        for (const auto& m : models)
            map.insert(m->getId(), m.get());
        return map;
    }
};

QString letterString(const QList<char>& letters)
{
    QString s;
    for (char c : letters)
        s += QLatin1Char(c);
    return s;
}

}  // namespace

TEST(ModelGroupTree, EncodesTheExampleTree)
{
    Forest f;
    ModelGroupTree* root = f.node(7);
    ModelGroupTree* child = f.node(3);
    root->addChild(child);
    child->addModel(f.model(5));
    child->addModel(f.model(6));
    root->addModel(f.model(9));

    QList<char> letters;
    QList<int> ints;
    // Each item adds two letters and one int, in the order the tree is walked: node 7, its child
    // 3, the models 5 and 6 of node 3, then model 9. That gives five letter pairs for five ints.
    root->encode(letters, ints);
    EXPECT_EQ(letterString(letters), QStringLiteral("TGLGLMRMRM"));
    EXPECT_EQ(ints, (QList<int>{7, 3, 5, 6, 9}));
}

TEST(ModelGroupTree, EncodesSmallGroups)
{
    Forest f;
    ModelGroupTree* single = f.node(2);
    single->addModel(f.model(4));
    ModelGroupTree* empty = f.node(5);

    QList<char> letters;
    QList<int> ints;
    single->encode(letters, ints);
    // encode appends instead of clearing, so the second tree's pair and id follow those of the
    // first.
    empty->encode(letters, ints);  // two trees in one code
    // single gives two pairs (node 2, then model 4); empty gives one pair for node 5.
    EXPECT_EQ(letterString(letters), QStringLiteral("TGOMTG"));
    EXPECT_EQ(ints, (QList<int>{2, 4, 5}));
}

TEST(ModelGroupTree, DecodeRebuildsTheEncodedTree)
{
    Forest source;
    ModelGroupTree* root = source.node(7);
    ModelGroupTree* child = source.node(3);
    root->addChild(child);
    child->addModel(source.model(5));
    child->addModel(source.model(6));
    root->addModel(source.model(9));
    QList<char> letters;
    QList<int> ints;
    root->encode(letters, ints);

    Forest target;
    Model3D* m5 = target.model(5);
    Model3D* m6 = target.model(6);
    Model3D* m9 = target.model(9);
    // decode consumes both lists, as the emptiness checks below show. It looks models up in the
    // target's own map, so the rebuilt tree holds the target's models, not the source's.
    ModelGroupTree::decode(target.nodes, letters, ints, target.byId());

    EXPECT_TRUE(letters.isEmpty());
    EXPECT_TRUE(ints.isEmpty());
    ASSERT_EQ(target.nodes.size(), 2);
    ModelGroupTree* newRoot = target.nodes.at(0);
    ModelGroupTree* newChild = target.nodes.at(1);
    // Each decoded id is the code id plus one more than the largest id already in the list. The
    // list starts empty here, so 7 becomes 8 and 3 becomes 4.
    EXPECT_EQ(newRoot->id, 8);
    EXPECT_EQ(newChild->id, 4);
    EXPECT_EQ(newRoot->parent, nullptr);
    EXPECT_EQ(newChild->parent, newRoot);
    EXPECT_EQ(newRoot->children(), QList<ModelGroupTree*>{newChild});
    EXPECT_EQ(newChild->models(), (QList<Model3D*>{m5, m6}));
    EXPECT_EQ(newRoot->models(), QList<Model3D*>{m9});
    EXPECT_EQ(m5->getGroupId(), 4);
    EXPECT_EQ(m9->rootGroup(), newRoot);
    // Models inside the nested group also report the new top node as their root.
    EXPECT_EQ(m5->rootGroup(), newRoot);
}

// A saved tree may name a model the document no longer has. Wherever it
// stands in its group, the group still opens and closes where the code
// says, and every other model keeps its level: the example tree (root 7
// holding group 3 with models 5 and 6, then model 9) with each model
// missing in turn.
TEST(ModelGroupTree, DecodeKeepsTheLevelsAroundAMissingModel)
{
    // Both lists are rebuilt on each pass because decode empties them.
    for (const int missing : {5, 6, 9}) {
        SCOPED_TRACE(missing);
        QList<char> letters;
        for (const char c : QByteArray("TGLGLMRMRM"))
            letters.append(c);
        QList<int> ints{7, 3, 5, 6, 9};

        Forest f;
        QMap<int, Model3D*> present;
        for (const int id : {5, 6, 9})
            if (id != missing)
                present.insert(id, f.model(id));
        // The missing id has no entry in the map, so decode meets a model id it cannot resolve.
        ModelGroupTree::decode(f.nodes, letters, ints, present);

        ASSERT_EQ(f.nodes.size(), 2);
        ModelGroupTree* root = f.nodes.at(0);
        ModelGroupTree* group = f.nodes.at(1);
        EXPECT_EQ(group->parent, root);
        QList<Model3D*> inGroup;
        for (const int id : {5, 6})
            if (id != missing)
                inGroup.append(present.value(id));
        EXPECT_EQ(group->models(), inGroup);
        EXPECT_EQ(root->models(),
                  missing == 9 ? QList<Model3D*>{} : QList<Model3D*>{present.value(9)});
    }
}

TEST(ModelGroupTree, DecodePlacesNewIdsAboveExistingOnes)
{
    Forest f;
    f.node(12);
    f.node(3);
    QList<char> letters{'T', 'G'};
    QList<int> ints{0};
    // The largest existing id is 12, so code id 0 becomes 13, above both 12 and 3.
    ModelGroupTree::decode(f.nodes, letters, ints, f.byId());
    ASSERT_EQ(f.nodes.size(), 3);
    EXPECT_EQ(f.nodes.last()->id, 13);
}

// Codes from files can be damaged; decoding must skip or stop, never crash.
TEST(ModelGroupTree, DecodeSurvivesMalformedCodes)
{
    struct Case {
        const char* letters;
        QList<int> ints;
    };
    const Case cases[] = {
        {"LGRM", {1, 2}},        // items without a top node
        {"TGLMRMRMRG", {1, 2}},  // more closings than openings, too few ints
        {"TGOXLM", {1, 2}},      // unknown kind letter
        {"TGL", {1}},            // odd number of letters
        {"TGOMOM", {1}},         // ints run out
        {"RGRGNM", {1, 2, 3}},   // no root at all
        {"TGLMRM", {1, 77, 78}}, // models the map does not know
        {"TGOG", {2147483647, -5}}, // ids that would overflow the shift
    };
    // Each case gets a fresh Forest with models 1 and 2. The only check is that every decoded
    // child points back at its node, whatever decode chose to keep.
    for (const Case& c : cases) {
        Forest f;
        f.model(1);
        f.model(2);
        QList<char> letters;
        for (const char* p = c.letters; *p; ++p)
            letters.append(*p);
        QList<int> ints = c.ints;
        ModelGroupTree::decode(f.nodes, letters, ints, f.byId());
        for (ModelGroupTree* node : f.nodes)
            for (ModelGroupTree* child : node->children())
                EXPECT_EQ(child->parent, node) << c.letters;
    }
}

TEST(ModelGroupTree, AddingTwiceChangesNothing)
{
    Forest f;
    ModelGroupTree* a = f.node(1);
    ModelGroupTree* b = f.node(2);
    Model3D* m = f.model(1);
    EXPECT_TRUE(a->addChild(b));
    // A second add of the same child or model returns false and leaves a single entry.
    EXPECT_FALSE(a->addChild(b));
    EXPECT_TRUE(a->addModel(m));
    EXPECT_FALSE(a->addModel(m));
    // Passing the same model twice adds nothing, because it is already present.
    a->addModels({m, m});
    EXPECT_EQ(a->children().size(), 1);
    EXPECT_EQ(a->models().size(), 1);
    EXPECT_TRUE(a->removeModel(m));
    EXPECT_FALSE(a->removeModel(m));
    // Removal resets the model's group id to -1 and its group to null.
    EXPECT_EQ(m->getGroupId(), -1);
    EXPECT_EQ(m->getGroup(), nullptr);
}

TEST(ModelGroupTree, ClearDissolvesOneLevel)
{
    Forest f;
    ModelGroupTree* top = f.node(1);
    ModelGroupTree* child = f.node(2);
    Model3D* inner = f.model(1);
    Model3D* outer = f.model(2);
    top->addChild(child);
    child->addModel(inner);
    top->addModel(outer);

    // clear dissolves only this node's direct members. The child becomes a root of its own and
    // keeps its model, while the outer model is left with no group.
    top->clear();
    EXPECT_TRUE(top->removed);
    EXPECT_TRUE(top->children().isEmpty());
    EXPECT_TRUE(top->models().isEmpty());
    EXPECT_EQ(child->parent, nullptr);
    EXPECT_EQ(child->root(), child);
    EXPECT_EQ(inner->rootGroup(), child);
    EXPECT_EQ(outer->getGroupId(), -1);
}

TEST(ModelGroupTree, CollectModelsSkipsHiddenButDescends)
{
    Forest f;
    ModelGroupTree* top = f.node(1);
    ModelGroupTree* child = f.node(2);
    Model3D* hidden = f.model(1);
    Model3D* shown = f.model(2);
    Model3D* deep = f.model(3);
    hidden->setVisible(false);
    top->addChild(child);
    top->addModel(hidden);
    top->addModel(shown);
    child->addModel(deep);

    QList<Model3D*> visible;
    // A node's own models come before those of its children. With false, the hidden model is left
    // out, but the child is still walked.
    top->collectModels(visible, false);
    EXPECT_EQ(visible, (QList<Model3D*>{shown, deep}));
    QList<Model3D*> all;
    top->collectModels(all, true);
    EXPECT_EQ(all, (QList<Model3D*>{hidden, shown, deep}));
}
