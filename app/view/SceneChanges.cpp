// What the model scene's frame is drawn from, as one fingerprint: the view
// is drawn again only when it changes.

#include "app/view/ModelScene.h"

#include "app/model/Model3D.h"
#include "app/view/ModelDrawer.h"
#include "app/view/PrintVolume.h"
#include "common/view/Camera.h"
#include "common/view/StateDigest.h"

namespace ZEL {

namespace {

template <int N, typename T>
void addVec(StateDigest& d, const Vec<N, T>& v)
{
    d.addAll(v.data(), static_cast<std::size_t>(N));
}

template <typename T>
void addMatrix(StateDigest& d, const MatrixT<T>& m)
{
    d.addAll(m.data(), 16);
}

void addModel(StateDigest& d, const Model3D& m)
{
    d.add(&m).add(m.visible).add(m.selected).add(m.hole).add(m.pickExcluded).add(m.showEdges);
    d.add(m.id).add(m.needsRebuild);
    addVec(d, m.color);
    addVec(d, m.translation);
    addVec(d, m.scale);
    addMatrix(d, m.rotation);
    d.add(m.mesh.get()).add(m.faceCount());
    d.add(m.mesh ? static_cast<int>(m.mesh->n_vertices()) : 0);
}

// What a model's footprint on the bed is drawn from.
void addShape(StateDigest& d, const Model3D& m)
{
    d.add(&m).add(m.visible).add(m.needsRebuild);
    addVec(d, m.translation);
    addVec(d, m.scale);
    addMatrix(d, m.rotation);
    d.add(m.mesh.get()).add(m.faceCount());
    d.add(m.mesh ? static_cast<int>(m.mesh->n_vertices()) : 0);
}

}  // namespace

std::uint64_t ModelScene::shadowDigest() const
{
    StateDigest d;
    const QList<Model3D*> models = allModels();
    d.add(models.size());
    for (const Model3D* m : models)
        addShape(d, *m);
    // A mesh changed in place shows only through its rebuilt buffers.
    d.add(ModelDrawer::buildCount());
    const PrintVolume volume = PrintVolume::read();
    d.add(volume.widthInt()).add(volume.depthInt());
    d.add(renderType);
    return d.value();
}

std::uint64_t ModelScene::stateDigest() const
{
    StateDigest d;
    const QList<Model3D*> models = allModels();
    d.add(models.size());
    for (const Model3D* m : models)
        addModel(d, *m);
    if (camera)
        camera->addTo(d);
    d.add(width).add(height).add(lighting).add(alternateBackground);
    d.add(showCoordinator).add(showFeatureEdge).add(showWorkPlane).add(renderMode).add(renderType);
    d.add(plateWidth).add(plateDepth).add(useShadowCover);
    // The bed as the settings give it now: a changed size shows at the next
    // tick, not only after something else has the view painted.
    const PrintVolume volume = PrintVolume::read();
    d.add(volume.width).add(volume.depth).add(volume.height);
    d.add(showSymmPlane).add(symmDistance).add(symmPlane);
    addVec(d, symmCenter);
    addVec(d, symmPoint);
    d.add(renderCopyPresee);
    addVec(d, copyCounts);
    addVec(d, copyOffsets);
    return d.value();
}

bool ModelScene::needsRepaint()
{
    return !paintedOnce || stateDigest() != paintedDigest;
}

bool ModelScene::repaintAfterInput()
{
    // Asked once per input: the next input counts as reaching the overlays
    // until a press says otherwise.
    const bool overlays = inputReachedOverlays;
    inputReachedOverlays = true;
    return overlays || needsRepaint();
}

}  // namespace ZEL
