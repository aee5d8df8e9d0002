/*
 * Fills the plug-in's descriptor and answers the host's queries from it. Both model calls open the
 * unfold window modally and return only after the user closes it. Afterwards only the plug-in
 * info, and for create a new empty mesh, are handed back.
 */
#include "plugins/unfold/PaperCutPlugin.h"

#include "plugins/unfold/window/PaperCutMainWindow.h"

namespace ZEL {
namespace Plugins {

PaperCutPlugin::PaperCutPlugin()
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral("PaperCut");
    descriptor.category = 2;
    descriptor.id = kId;
}

void PaperCutPlugin::retranslate()
{
    descriptor.displayName = tr(" PaperCut");
}

int PaperCutPlugin::pluginFlag()
{
    return 0;
}

PluginDescriptor PaperCutPlugin::pluginInfo()
{
    return descriptor;
}

std::shared_ptr<OMesh> PaperCutPlugin::createModel(std::shared_ptr<ModelPluginInfo>& info)
{
    {
        // The window lives only in this block, so it is gone before info is touched.
        PaperCutMainWindow window;
        window.exec();
    }
    if (!info)
        info = std::make_shared<ModelPluginInfo>();
    info->pluginId = kId;
    info->parameters.clear();
    return std::make_shared<OMesh>();
}

void PaperCutPlugin::editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info)
{
    if (!info || info->pluginId != kId)
        return;
    PaperCutMainWindow window;
    window.setWindowTitle(QStringLiteral("TARVO"));
    window.exec();
}

QColor PaperCutPlugin::modelColor()
{
    return QColor(36, 163, 0, 255);
}

double PaperCutPlugin::modelSize()
{
    return lastSize / 4;
}

}  // namespace Plugins
}  // namespace ZEL
