/*
 * Loads each named modelling plug-in library once and keeps only those whose descriptor category
 * lies in 0 to CategoryCount - 1. Kept plug-ins are stored by category in load order and become
 * children of the manager. Each kept plug-in is retranslated while its own .qm file is installed,
 * and its category is checked again afterwards. at(), size() and findById() read these lists;
 * their guarded pointers read as null once a plug-in object has been destroyed.
 */
#include "app/shell/PluginManager.h"
#include "app/shell/ShellLog.h"

#include "common/plugin/ModelingPluginInterface.h"
#include "common/plugin/PluginFolderPath.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QTranslator>

namespace ZEL {

PluginManager* PluginManager::instance = nullptr;

namespace {

bool validCategory(int category)
{
    return category >= 0 && category < PluginManager::CategoryCount;
}

}  // namespace

PluginManager::PluginManager()
{
    // One empty list per category, so plugins[category] is valid for every category that
    // validCategory() accepts, even before anything is loaded.
    for (int i = 0; i < CategoryCount; ++i)
        plugins.append(QList<QPointer<PluginInterface>>());
    instance = this;
}

PluginManager::~PluginManager()
{
    if (instance == this)
        instance = nullptr;
}

QStringList PluginManager::libraryNames()
{
    // The platform's library prefix and suffix are added by the loader.
    return {QStringLiteral("3_skelmesh_plugin"), QStringLiteral("4_cagebox_plugin"),
            QStringLiteral("5_lettering_plugin"), QStringLiteral("7_lathe_plugin"),
            QStringLiteral("8_emboss_plugin")};
}

void PluginManager::loadPlugins()
{
    loadPlugins(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/"),
                libraryNames());
}

void PluginManager::loadPlugins(const QString& folder, const QStringList& names)
{
    if (loaded)
        return;
    // Set before any library is tried, so a call that finds no plug-in at all still turns every
    // later call into a no-op.
    loaded = true;
    const QDir dir(folder);
    QCoreApplication::addLibraryPath(dir.absolutePath());
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());

    for (const QString& name : names) {
        QPluginLoader loader(dir.absoluteFilePath(name));
        QObject* root = loader.instance();
        // Null both when the library did not load, since instance() then gives null, and when its
        // root object is not a modelling plug-in.
        auto* plugin = qobject_cast<ModelingPluginInterface*>(root);
        if (!plugin)
            continue;

        const PluginDescriptor descriptor = plugin->pluginInfo();
        if (!validCategory(descriptor.category)) {
            plugin->deleteLater();
            continue;
        }
        qCDebug(lcShell) << name;

        // Installed only while the plug-in translates its texts; the
        // translator uninstalls itself when it goes out of scope.
        QTranslator translator;
        if (translator.load(QFileInfo(pluginFolderPath(descriptor) + QStringLiteral(".qm"))
                                .absoluteFilePath()))
            QCoreApplication::installTranslator(&translator);

        // Parented before the second category check, so a kept plug-in is destroyed together with
        // the manager.
        plugin->setParent(this);
        plugin->retranslate();

        const int category = plugin->pluginInfo().category;
        if (!validCategory(category)) {
            // The category changed while translating: drop it like any other
            // plug-in without a valid category.
            plugin->deleteLater();
            continue;
        }
        plugins[category].append(plugin);
    }
}

PluginInterface* PluginManager::at(int category, int index) const
{
    if (!validCategory(category) || index < 0 || index >= plugins[category].size())
        return nullptr;
    return plugins[category][index];
}

int PluginManager::size(int category) const
{
    return validCategory(category) ? plugins[category].size() : 0;
}

PluginInterface* PluginManager::findById(int id) const
{
    for (const auto& list : plugins) {
        for (const QPointer<PluginInterface>& plugin : list) {
            // A destroyed plug-in reads as null through its guarded pointer and is skipped.
            if (plugin && plugin->pluginInfo().id == id)
                return plugin;
        }
    }
    return nullptr;
}

}  // namespace ZEL
