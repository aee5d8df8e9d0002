/*
 * Runs the relief dialog modally, either for a new model or to re-edit a stored one. Stored
 * parameters enter the dialog through restoreParameters and leave it through writeParameters. A
 * mesh counts as built only when builtMesh is non-null after exec.
 */
#include "plugins/emboss/dialog/ReliefSession.h"

#include "plugins/emboss/dialog/ImageModelDesignWidget.h"
#include "plugins/emboss/dialog/ReliefParameters.h"
#include "plugins/emboss/dialog/ReliefUi.h"
#include "plugins/emboss/relief/MeshHandOver.h"

#include <cstdio>

namespace ZEL {
namespace Plugins {

namespace {

void prepare(ImageModelDesignWidget& dialog)
{
    const double s = uiScale();
    dialog.setWindowTitle(QStringLiteral("TARVO"));
    // At a factor of 1 the dialog opens at 368 by 570; on a 2160-pixel-high screen the factor is
    // 2, giving 736 by 1140.
    dialog.resize(static_cast<int>(368 * s), static_cast<int>(570 * s));
}

}  // namespace

std::shared_ptr<OMesh> createRelief(ModelPluginInfo& info, double& lastSize)
{
    ImageModelDesignWidget dialog;
    prepare(dialog);
    dialog.exec();
    writeParameters(dialog, info);
    std::shared_ptr<OMesh> mesh = dialog.builtMesh();
    if (!mesh)
        return std::make_shared<OMesh>();
    lastSize = largestExtent(*mesh);
    return mesh;
}

void editRelief(OMesh& mesh, ModelPluginInfo& info, double& lastSize)
{
    if (info.pluginId != kReliefPluginId)
        return;
    if (info.parameters.size() < kReliefParameterCount) {
        std::fprintf(stderr, "relief: stored parameter list has %d entries, not %d; not edited\n",
                     static_cast<int>(info.parameters.size()), kReliefParameterCount);
        return;
    }
    ImageModelDesignWidget dialog;
    prepare(dialog);
    restoreParameters(dialog, info.parameters);
    dialog.exec();
    const std::shared_ptr<OMesh> built = dialog.builtMesh();
    if (!built)
        return;
    writeParameters(dialog, info);
    // The extent is read from built before moveAsStlInto puts its contents into mesh. Mesh is then
    // scaled to a tenth of that extent.
    lastSize = largestExtent(*built);
    moveAsStlInto(*built, mesh);
    scaleToSize(mesh, lastSize / 10);
}

}  // namespace Plugins
}  // namespace ZEL
