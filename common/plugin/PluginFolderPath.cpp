/*
 * Builds a plug-in's relative folder path from its category and key, taken from a descriptor or
 * read from a plug-in object.
 */
#include "common/plugin/PluginFolderPath.h"

#include "common/plugin/PluginInterface.h"

namespace ZEL {

QString pluginFolderPath(const PluginDescriptor& descriptor)
{
    QString word;
    switch (descriptor.category) {
    case 0:
        word = QStringLiteral("Community");
        break;
    case 1:
        word = QStringLiteral("Trelsim");
        break;
    // Every category other than 0 and 1 lands here, so category 2 with key "Gear" gives
    // "./plugins/Tarvo/Gear/Gear".
    default:
        word = QStringLiteral("Tarvo");
        break;
    }
    return QStringLiteral("./plugins/") + word + QLatin1Char('/') + descriptor.key
        + QLatin1Char('/') + descriptor.key;
}

QString pluginFolderPath(QObject* plugin)
{
    auto* p = qobject_cast<PluginInterface*>(plugin);
    if (!p)
        return QString();
    return pluginFolderPath(p->pluginInfo());
}

}  // namespace ZEL
