/*
 * Loads a modelling plug-in by file, asks it for its descriptor, colour and size, and reports each
 * as a text line through the given callback. Outside Info mode it also starts a DialogDriver and
 * then calls createModel, or editModel on a small tetrahedron. The driver answers the modal
 * dialogs those calls open. Afterwards any unrun actions, the resulting parameters and the size
 * are reported again.
 */
#include "tools/plugin-probe/PluginProbe.h"

#include "common/plugin/ModelingPluginInterface.h"
#include "common/plugin/PluginFolderPath.h"
#include "tools/plugin-probe/DialogDriver.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPluginLoader>
#include <QTranslator>

#include <memory>

namespace ZEL {
namespace Probe {

namespace {

// A name containing a slash is resolved against the working directory. A bare file name is looked
// up in the plugins folder beside the executable.
QString libraryPath(const QString& library)
{
    if (library.contains(QLatin1Char('/')))
        return QFileInfo(library).absoluteFilePath();
    return QCoreApplication::applicationDirPath() + QStringLiteral("/plugins/") + library;
}

// A null mesh is reported as "mesh none" instead of failing.
QString meshLine(const std::shared_ptr<OMesh>& mesh)
{
    if (!mesh)
        return QStringLiteral("mesh none");
    return QStringLiteral("mesh vertices %1 faces %2").arg(mesh->n_vertices()).arg(mesh->n_faces());
}

QString parametersLine(const ModelPluginInfo& info)
{
    return QStringLiteral("parameters %1 %2").arg(info.pluginId).arg(info.parameters.join(','));
}

// A closed unit tetrahedron with 4 vertices and 4 faces, each wound to face outwards. For example,
// face (0, 2, 1) has normal (0, 0, −1), away from the body.
std::shared_ptr<OMesh> tetrahedron()
{
    auto mesh = std::make_shared<OMesh>();
    OMesh::VertexHandle v[4] = {mesh->add_vertex(Vec3(0, 0, 0)), mesh->add_vertex(Vec3(1, 0, 0)),
                                mesh->add_vertex(Vec3(0, 1, 0)), mesh->add_vertex(Vec3(0, 0, 1))};
    mesh->add_face(v[0], v[2], v[1]);
    mesh->add_face(v[0], v[1], v[3]);
    mesh->add_face(v[1], v[2], v[3]);
    mesh->add_face(v[2], v[0], v[3]);
    return mesh;
}

}  // namespace

int runProbe(const ProbeOptions& options, const std::function<void(const QString&)>& report)
{
    // The program looks plug-ins up in its own folder and the plugins
    // folder beside it.
    const QString path = libraryPath(options.library);
    QCoreApplication::addLibraryPath(QFileInfo(path).absolutePath());
    QCoreApplication::addLibraryPath(QCoreApplication::applicationDirPath());
    QPluginLoader loader(path);
    // A failed load and an object that is not a ModelingPluginInterface both give a null plug-in,
    // and both are reported with the loader's error string.
    QObject* root = loader.instance();
    auto* plugin = qobject_cast<ModelingPluginInterface*>(root);
    if (!plugin) {
        report(QStringLiteral("not a modelling plug-in: %1 %2").arg(path, loader.errorString()));
        return 1;
    }

    // Declared at function scope so that the installed translator lives on through createModel and
    // editModel below.
    QTranslator translator;
    if (options.translate) {
        // Relative to the application folder, as the program's working
        // directory is.
        const QString qm = QCoreApplication::applicationDirPath() + QLatin1Char('/')
            + pluginFolderPath(plugin->pluginInfo()) + QStringLiteral(".qm");
        if (translator.load(QFileInfo(qm).absoluteFilePath()))
            QCoreApplication::installTranslator(&translator);
    }
    // Called whether or not a translation was loaded.
    plugin->retranslate();

    const PluginDescriptor d = plugin->pluginInfo();
    report(QStringLiteral("%1|%2|%3|%4|%5")
               .arg(d.author, d.displayName, d.key)
               .arg(d.category)
               .arg(d.id));
    const QColor colour = plugin->modelColor();
    report(QStringLiteral("colour %1,%2,%3,%4")
               .arg(colour.red())
               .arg(colour.green())
               .arg(colour.blue())
               .arg(colour.alpha()));
    report(QStringLiteral("size %1").arg(plugin->modelSize()));
    // Info mode stops after the descriptor, colour and size lines, so no dialog is driven.
    if (options.mode == ProbeOptions::Mode::Info)
        return 0;

    // Started before the plug-in call because runProbe runs no event loop of its own. The driver's
    // timer fires only inside the event loops of the dialogs the plug-in opens.
    DialogDriver driver(options.actions, report);
    driver.start();
    auto info = std::make_shared<ModelPluginInfo>();
    if (options.mode == ProbeOptions::Mode::Create) {
        const std::shared_ptr<OMesh> mesh = plugin->createModel(info);
        report(meshLine(mesh));
    } else {
        // Uses the id from the options when one was given, otherwise the plug-in's own id.
        info->pluginId = options.hasId ? options.id : d.id;
        info->parameters = options.parameters;
        std::shared_ptr<OMesh> mesh = tetrahedron();
        const OMesh* before = mesh.get();
        plugin->editModel(mesh, info);
        report(meshLine(mesh));
        // Reports "no" if editModel replaced the shared pointer instead of changing the mesh in
        // place.
        report(QStringLiteral("same object %1").arg(mesh.get() == before ? "yes" : "no"));
    }
    for (const QString& action : driver.remaining())
        report(QStringLiteral("action not run %1").arg(action));
    report(parametersLine(*info));
    // The size is reported again, so a change made during create or edit shows.
    report(QStringLiteral("size %1").arg(plugin->modelSize()));
    return 0;
}

}  // namespace Probe
}  // namespace ZEL
