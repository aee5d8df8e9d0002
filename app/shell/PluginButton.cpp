/*
 * Makes a tool button for one modeling plug-in. The icon comes from the plug-in's folder path plus
 * .png, and the text from its display name. A click runs the plug-in's createModel with its
 * translation installed. It then hands the mesh, the shared info, and the plug-in's colour and
 * size to the mesh sink, which setMeshSink can replace.
 */
#include "app/shell/PluginButton.h"

#include "common/UiGlobals.h"
#include "common/meshfile/RegularPicture.h"
#include "common/plugin/ModelingPluginInterface.h"
#include "common/plugin/PluginFolderPath.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QTranslator>

namespace ZEL {

namespace {

// The one plug-in label that needs a smaller font to fit its button.
const QString& smallFontName()
{
    static const QString name = QStringLiteral("Ruru-Vevez\u5EFA\u6A21");
    return name;
}

}  // namespace

PluginButton::PluginButton(ModelingPluginInterface* plugin, MeshSink sink, QWidget* parent)
    : QToolButton(parent)
    , modelingPlugin(plugin)
    , meshSink(std::move(sink))
{
    if (plugin) {
        const PluginDescriptor descriptor = plugin->pluginInfo();
        const QImage image = RegularPicture::read(pluginFolderPath(descriptor) + QStringLiteral(".png"));
        if (!image.isNull())
            setIcon(QIcon(QPixmap::fromImage(image)));
        setText(descriptor.displayName);
        if (descriptor.displayName == smallFontName())
            setStyleSheet(QStringLiteral("font-size : 5px;font-weight:bold;"));
    }
    // The icon side scales with the UI factor: 1.5 gives 150 x 150.
    const int side = int(100 * uiScaleFactor());
    setIconSize(QSize(side, side));
    setAutoRaise(true);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    connect(this, &QToolButton::clicked, this, &PluginButton::slotAddMesh);
}

void PluginButton::setMeshSink(MeshSink sink)
{
    meshSink = std::move(sink);
}

ModelingPluginInterface* PluginButton::plugin() const
{
    return modelingPlugin;
}

void PluginButton::slotAddMesh()
{
    if (!modelingPlugin)
        return;
    // The plug-in's translation is active only while it runs its dialog.
    QTranslator translator;
    if (translator.load(
            QFileInfo(pluginFolderPath(modelingPlugin->pluginInfo()) + QStringLiteral(".qm"))
                .absoluteFilePath()))
        QCoreApplication::installTranslator(&translator);

    // The same info object is given to createModel and then passed on to the sink.
    auto info = std::make_shared<ModelPluginInfo>();
    std::shared_ptr<OMesh> mesh = modelingPlugin->createModel(info);
    // The dialog may have outlived the plug-in (it runs a nested event loop).
    if (!modelingPlugin || !mesh || mesh->n_faces() == 0)
        return;
    // A null or faceless mesh has already returned above, so the sink never receives an empty
    // model.
    const double size = modelingPlugin->modelSize();
    const QColor color = modelingPlugin->modelColor();
    // With no sink set, the model is dropped.
    if (meshSink)
        meshSink(mesh, info, color, size);
}

}  // namespace ZEL
