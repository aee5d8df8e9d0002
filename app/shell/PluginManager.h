#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace ZEL {

class PluginInterface;

// Loads the modelling plug-in libraries once the user has logged in and keeps
// the plug-in objects by category (0, 1, 2), each list in load order. The
// plug-in objects are children of the manager.
class PluginManager : public QObject {
    Q_OBJECT

public:
    // The manager of the process: set by the constructor, cleared when that
    // manager is destroyed.
    static PluginManager* instance;

    PluginManager();
    ~PluginManager() override;

    // Base names of the plug-in libraries, in load order.
    static QStringList libraryNames();

    // Loads libraryNames() from the "plugins" folder of the application
    // directory. Runs once; later calls do nothing.
    void loadPlugins();

    // Loads the named libraries from folder. A library that is missing, does
    // not load, or is not a modelling plug-in is skipped without a message.
    // Runs once, like loadPlugins().
    void loadPlugins(const QString& folder, const QStringList& names);

    // The plug-in at index of the category's list; null when out of range or
    // when the plug-in object has been destroyed.
    PluginInterface* at(int category, int index) const;

    // Length of the category's list; 0 for an unknown category.
    int size(int category) const;

    // The first plug-in whose descriptor id is id (categories 0, 1, 2 in
    // turn, each in load order); null when none.
    PluginInterface* findById(int id) const;

    static constexpr int CategoryCount = 3;

private:
    QList<QList<QPointer<PluginInterface>>> plugins;
    bool loaded = false;
};

}  // namespace ZEL
