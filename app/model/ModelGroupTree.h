#pragma once

#include <QList>
#include <QMap>

namespace ZEL {

class Model3D;

// A node of the model grouping forest. A node holds child nodes and models
// (neither owned); each model belongs directly to at most one node. The
// operation manager owns every node.
//
// The letter code is the flat form of a tree used by project files and
// copy records: pairs of (position, kind) letters with one int per pair.
// Kinds: 'G' group, 'M' model. Positions: 'T' top of a tree, 'O' only item,
// 'L' first of several, 'N' between, 'R' last of several.
class ModelGroupTree {
public:
    ModelGroupTree(ModelGroupTree* parent, int id);
    ~ModelGroupTree() = default;

    QList<ModelGroupTree*> children() const { return childNodes; }
    QList<Model3D*> models() const { return memberModels; }

    bool addChild(ModelGroupTree* node);
    void addChildren(const QList<ModelGroupTree*>& nodes);
    bool addModel(Model3D* model);
    void addModels(const QList<Model3D*>& models);
    bool removeModel(Model3D* model);
    bool containsModel(Model3D* model) const;

    // Appends this node's models (only visible ones unless all), then those
    // of each child node, depth first.
    void collectModels(QList<Model3D*>& out, bool all) const;
    ModelGroupTree* root();

    // Dissolves one level: models and child nodes are detached; former
    // children become roots that keep their own members.
    void clear();

    void encode(QList<char>& letters, QList<int>& ints) const;
    // Builds nodes from a letter code, appending them to nodes, and consumes
    // both lists. New ids are placed above every id already in nodes.
    static void decode(QList<ModelGroupTree*>& nodes, QList<char>& letters, QList<int>& ints,
                       const QMap<int, Model3D*>& idToModel);

    QList<ModelGroupTree*> childNodes;
    QList<Model3D*> memberModels;
    ModelGroupTree* parent = nullptr;
    int id = -1;
    bool removed = false;

private:
    void encodeNode(QList<char>& letters, QList<int>& ints) const;
};

}  // namespace ZEL
