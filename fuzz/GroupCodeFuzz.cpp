// Fuzz target: the group letter-code decoder on arbitrary codes, including
// odd letter lists and pairs without their int. The input is read as a
// stream of steps: two letters, then (unless the step's flag says not to)
// one int. Letters are mostly drawn from the code's own alphabet so that the
// fuzzer reaches deep trees quickly.

#include "FuzzQuiet.h"

#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"

#include <QMap>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

using namespace ZEL;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

char letter(uint8_t b)
{
    static const char alphabet[] = "TOLNRGM";
    return b < 0xE0 ? alphabet[b % 7] : char(b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // Header: how many models exist (ids 0..n-1) and the id of a node that
    // is already in the list.
    const int modelCount = data[0] % 16;
    const int existingId = int(int8_t(data[1]));
    data += 2;
    size -= 2;

    std::vector<std::unique_ptr<Model3D>> models;
    QMap<int, Model3D*> idToModel;
    for (int i = 0; i < modelCount; ++i) {
        models.push_back(std::make_unique<Model3D>());
        models.back()->setId(i);
        idToModel.insert(i, models.back().get());
    }

    QList<ModelGroupTree*> nodes;
    nodes.append(new ModelGroupTree(nullptr, existingId));

    QList<char> letters;
    QList<int> ints;
    while (size >= 3) {
        const uint8_t flags = data[0];
        letters.append(letter(data[1]));
        if (!(flags & 0x40))
            letters.append(letter(data[2]));  // else: an odd letter list
        data += 3;
        size -= 3;
        if (flags & 0x80)
            continue;  // a pair without its int
        if (flags & 0x20 && size >= 4) {
            // Callers only hand over ids that shift without overflow: the
            // project reader rejects larger ones, copy records use the
            // program's own small ids.
            uint32_t v;
            std::memcpy(&v, data, 4);
            ints.append(int(v & 0x3fffffff));
            data += 4;
            size -= 4;
        } else {
            ints.append(int(flags & 0x0f) - 2);  // small ids, some negative
        }
    }

    ModelGroupTree::decode(nodes, letters, ints, idToModel);
    check(letters.isEmpty() && ints.isEmpty());

    for (ModelGroupTree* node : nodes) {
        for (ModelGroupTree* child : node->children())
            check(child->parent == node && nodes.contains(child));
        int steps = 0;
        for (ModelGroupTree* p = node; p->parent; p = p->parent)
            check(++steps <= nodes.size());
        for (Model3D* member : node->models())
            check(idToModel.values().contains(member));
        // Encoding a decoded tree must terminate and give one int per pair.
        if (!node->parent) {
            QList<char> l;
            QList<int> n;
            node->encode(l, n);
            check(l.size() == 2 * n.size());
        }
    }
    for (const auto& model : models)
        check(!model->getGroup() || nodes.contains(model->getGroup()));

    qDeleteAll(nodes);
    return 0;
}
