/*
 * Answers the host's plug-in calls. The constructor sets the fixed descriptor fields and
 * retranslate adds the display name. Creation and editing are handed to createRelief and
 * editRelief, which are given lastSize, and modelSize reports that value.
 */
#include "plugins/emboss/ReliefPlugin.h"

#include "plugins/emboss/dialog/ReliefParameters.h"
#include "plugins/emboss/dialog/ReliefSession.h"

namespace ZEL {
namespace Plugins {

ReliefPlugin::ReliefPlugin()
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral("Relief");
    descriptor.category = 2;
    descriptor.id = kReliefPluginId;
}

void ReliefPlugin::retranslate()
{
    // Only the display name is translated, so it is set here rather than in the constructor, and
    // calling retranslate again updates it.
    descriptor.displayName = tr("Relief");
}

int ReliefPlugin::pluginFlag()
{
    return 0;
}

PluginDescriptor ReliefPlugin::pluginInfo()
{
    return descriptor;
}

std::shared_ptr<OMesh> ReliefPlugin::createModel(std::shared_ptr<ModelPluginInfo>& info)
{
    // An empty info is replaced through the reference, so the caller ends up holding the same
    // object createRelief was given.
    if (!info)
        info = std::make_shared<ModelPluginInfo>();
    return createRelief(*info, lastSize);
}

void ReliefPlugin::editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info)
{
    // Editing needs both the mesh and its stored info; if either is missing, nothing changes.
    if (!mesh || !info)
        return;
    editRelief(*mesh, *info, lastSize);
}

QColor ReliefPlugin::modelColor()
{
    return QColor(255, 125, 55, 255);
}

double ReliefPlugin::modelSize()
{
    // lastSize is in tenths of a millimetre, e.g. 3000 gives 300.
    return lastSize / 10;
}

}  // namespace Plugins
}  // namespace ZEL
