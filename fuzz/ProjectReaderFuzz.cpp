// Fuzz target: the project file reader on arbitrary bytes, both forms.
// A read must either fail and create nothing, or give models with sound
// meshes and group nodes that hold only those models.

#include "FuzzQuiet.h"

#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/model/ParserTvm.h"

#include <QObject>

#include <cstddef>
#include <cstdint>

using namespace ZEL;

namespace {

void check(bool condition)
{
    if (!condition)
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzQuiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QObject scene;
    QList<ModelGroupTree*> nodes;
    nodes.append(new ModelGroupTree(nullptr, 3));  // a document that has groups already

    int nextId = 10;
    ParserTvm parser(&scene);
    parser.takePickId = [&nextId] { return nextId++; };
    QList<Model3D*> out;
    const bool ok = parser.readData(reinterpret_cast<const char*>(data), size, out, nodes);

    if (!ok) {
        check(out.isEmpty());
        check(nodes.size() == 1);
        check(scene.children().isEmpty());
    }
    check(scene.children().size() == out.size());
    for (Model3D* model : out) {
        const OMesh& mesh = *model->getMesh();
        const int nv = int(mesh.n_vertices());
        check(nv > 0);
        for (int f = 0; f < int(mesh.n_faces()); ++f) {
            const Vec<3, int> c = mesh.faceVertexIndices(f);
            for (int k = 0; k < 3; ++k)
                check(c.raw(k) >= 0 && c.raw(k) < nv);
        }
        check(!model->getGroup() || nodes.contains(model->getGroup()));
    }
    for (int k = 1; k < nodes.size(); ++k) {
        ModelGroupTree* node = nodes.at(k);
        check(node->id > 3);
        for (Model3D* member : node->models())
            check(out.contains(member) && member->getGroup() == node);
        for (ModelGroupTree* child : node->children())
            check(child->parent == node);
        // Parent links end at a root.
        int steps = 0;
        for (ModelGroupTree* p = node; p->parent; p = p->parent)
            check(++steps <= nodes.size());
    }

    qDeleteAll(nodes);
    return 0;  // the scene deletes the models
}
