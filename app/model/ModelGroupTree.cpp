/*
 * A tree of groups in which each node holds child groups and member models; adding or removing
 * keeps each child's parent pointer and each model's group back-link in step with the lists.
 * encode writes the tree in pre-order as (position, kind) letter pairs plus an int stream of group
 * and model ids. decode builds fresh nodes from such streams, numbering new groups above the
 * largest existing id and resolving model ids through a map. decode allocates nodes with new and
 * appends them to the caller's list.
 */
#include "app/model/ModelGroupTree.h"

#include "app/model/Model3D.h"
#include "app/model/ModelLog.h"

#include <QStack>

#include <limits>

namespace ZEL {

namespace {

// Membership tests scan from the end, where recent additions are.
template <typename T>
bool holds(const QList<T*>& list, const T* item)
{
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i) == item)
            return true;
    return false;
}

}  // namespace

ModelGroupTree::ModelGroupTree(ModelGroupTree* parent, int id) : parent(parent), id(id) {}

bool ModelGroupTree::addChild(ModelGroupTree* node)
{
    // Refuses duplicates, so adding the same node twice does nothing.
    if (holds(childNodes, node))
        return false;
    childNodes.append(node);
    node->parent = this;
    return true;
}

void ModelGroupTree::addChildren(const QList<ModelGroupTree*>& nodes)
{
    for (ModelGroupTree* node : nodes)
        addChild(node);
}

bool ModelGroupTree::addModel(Model3D* model)
{
    if (holds(memberModels, model))
        return false;
    memberModels.append(model);
    model->setGroup(this);
    return true;
}

void ModelGroupTree::addModels(const QList<Model3D*>& models)
{
    for (Model3D* model : models)
        addModel(model);
}

bool ModelGroupTree::removeModel(Model3D* model)
{
    for (int i = memberModels.size() - 1; i >= 0; --i) {
        if (memberModels.at(i) == model) {
            // Clears the model's back-link before it leaves the list.
            model->setGroup(nullptr);
            memberModels.removeAt(i);
            return true;
        }
    }
    return false;
}

bool ModelGroupTree::containsModel(Model3D* model) const
{
    return holds(memberModels, model);
}

void ModelGroupTree::collectModels(QList<Model3D*>& out, bool all) const
{
    // Pre-order: own members before children's. With all false, invisible models are skipped, but
    // their children are still visited.
    for (Model3D* model : memberModels)
        if (all || model->isVisible())
            out.append(model);
    for (const ModelGroupTree* child : childNodes)
        child->collectModels(out, all);
}

ModelGroupTree* ModelGroupTree::root()
{
    ModelGroupTree* node = this;
    while (node->parent)
        node = node->parent;
    return node;
}

void ModelGroupTree::clear()
{
    // Runs from the end so that removeAt does not shift entries still to be visited.
    for (int i = memberModels.size() - 1; i >= 0; --i) {
        memberModels.at(i)->setGroup(nullptr);
        memberModels.removeAt(i);
        qCDebug(lcModel) << "remove child i:" << i;
    }
    for (int i = childNodes.size() - 1; i >= 0; --i) {
        // Children are detached but not deleted.
        childNodes.at(i)->parent = nullptr;
        childNodes.removeAt(i);
    }
    removed = true;
}

void ModelGroupTree::encode(QList<char>& letters, QList<int>& ints) const
{
    // The 'T' position marks the root; decode clears its open stack on it.
    letters.append('T');
    letters.append('G');
    encodeNode(letters, ints);
}

void ModelGroupTree::encodeNode(QList<char>& letters, QList<int>& ints) const
{
    ints.append(id);
    const int n = childNodes.size() + memberModels.size();
    for (int i = 0; i < n; ++i) {
        // 'O' marks the only entry, 'L' the first of several, 'R' the last and 'N' the middle
        // ones. Children come before models; with two children and one model the letters are L G,
        // N G, R M.
        char position = 'N';
        if (i == 0)
            position = (n == 1) ? 'O' : 'L';
        else if (i == n - 1)
            position = 'R';
        letters.append(position);
        if (i < childNodes.size()) {
            letters.append('G');
            childNodes.at(i)->encodeNode(letters, ints);
        } else {
            letters.append('M');
            ints.append(memberModels.at(i - childNodes.size())->getId());
        }
    }
}

void ModelGroupTree::decode(QList<ModelGroupTree*>& nodes, QList<char>& letters,
                            QList<int>& ints, const QMap<int, Model3D*>& idToModel)
{
    // New ids are base + 1 + encoded id, so they exceed every id already in nodes. Example:
    // existing ids 3 and 7 and encoded 2 give 10.
    int base = 0;
    for (const ModelGroupTree* node : nodes)
        if (node->id > base)
            base = node->id;

    // open holds the groups whose entries are still being read: pushed at 'L', popped at 'R'.
    QStack<ModelGroupTree*> open;
    ModelGroupTree* current = nullptr;

    // Attaches node below parent, tolerating a code that names no parent.
    auto attach = [](ModelGroupTree* parent, ModelGroupTree* node) {
        if (parent)
            parent->addChild(node);
    };
    auto top = [&open]() { return open.isEmpty() ? nullptr : open.top(); };
    auto pop = [&open]() {
        if (!open.isEmpty())
            open.pop();
    };

    // Example: letters T G L M R M with ints 0 5 6 give a root with models 5 and 6. L pushes the
    // root and R pops it.
    while (letters.size() >= 2) {
        const char position = letters.takeFirst();
        const char kind = letters.takeFirst();
        // An unknown kind drops the pair without consuming an int, so the streams stay aligned.
        if (kind != 'G' && kind != 'M')
            continue;
        if (ints.isEmpty())
            break;  // a pair without its int ends the code
        const int value = ints.takeFirst();

        if (kind == 'G') {
            // Computed in 64 bits so the sum cannot overflow before the range check.
            const qint64 newId = qint64(base) + 1 + value;
            if (value < 0 || newId > std::numeric_limits<int>::max())
                continue;  // an id no encoder writes: skip the pair
            auto* node = new ModelGroupTree(nullptr, int(newId));
            nodes.append(node);
            switch (position) {
            // A root is attached to nothing, and its decode starts with an empty stack.
            case 'T':
                open.clear();
                break;
            // The only entry belongs to the group just read.
            case 'O':
                attach(current, node);
                break;
            case 'L':
                open.push(current);
                attach(top(), node);
                break;
            case 'N':
                attach(top(), node);
                break;
            // 'R' and any other letter attach to the open group and then close it.
            default:
                attach(top(), node);
                pop();
                break;
            }
            // A following 'O' or 'L' entry belongs to this group.
            current = node;
            continue;
        }

        Model3D* model = idToModel.value(value, nullptr);
        // Pushed even for an unknown model, so that the later 'R' pops the right level.
        if (position == 'L')
            open.push(current);
        if (model) {
            ModelGroupTree* target = nullptr;
            if (position == 'O')
                target = current;
            else if (position == 'L' || position == 'N' || position == 'R')
                target = top();
            if (target)
                target->addModel(model);
            if (position == 'R')
                pop();
        } else if (position == 'R') {
            pop();
        }
    }
    // Any leftover odd letter or surplus ints are discarded.
    letters.clear();
    ints.clear();
}

}  // namespace ZEL
