/*
 * Connects the modelling plug-in interface to the lettering dialog. createModel and editModel each
 * run the modal dialog and take its generated mesh. They also store the dialog's design as the
 * model's parameter strings, which a later edit reads back and replays into the dialog. lastSize
 * is refreshed from the bounding box of each mesh taken, and modelSize reports it.
 */
#include "plugins/lettering/TextPlugin.h"

#include "common/UiGlobals.h"
#include "plugins/lettering/text/InputTextDialog.h"
#include "plugins/lettering/text/LetteringMessage.h"
#include "plugins/lettering/text/MeshBox.h"
#include "plugins/lettering/text/TextDesign.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace ZEL {

namespace {

// Shared setup for both dialogs the plug-in opens.
void prepare(Trelsim::InputTextDialog& dialog)
{
    dialog.setWindowTitle(QStringLiteral("TARVO"));
    dialog.resize(static_cast<int>(466 * uiScaleFactor()), static_cast<int>(360 * uiScaleFactor()));
}

// Stamps the plug-in id, which editModel later checks before accepting the info, and stores the
// dialog's current design.
void writeParameters(const Trelsim::InputTextDialog& dialog, ModelPluginInfo& info)
{
    info.pluginId = TextPlugin::pluginId;
    info.parameters = dialog.design().toParameters();
}

}  // namespace

TextPlugin::TextPlugin(QObject* parent) : ModelingPluginInterface(parent)
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral("Text");
    descriptor.category = 2;
    descriptor.id = pluginId;
}

void TextPlugin::retranslate()
{
    descriptor.displayName = tr("Text");
}

int TextPlugin::pluginFlag()
{
    return 0;
}

PluginDescriptor TextPlugin::pluginInfo()
{
    return descriptor;
}

std::shared_ptr<OMesh> TextPlugin::createModel(std::shared_ptr<ModelPluginInfo>& info)
{
    Trelsim::InputTextDialog dialog;
    prepare(dialog);
    // The mesh exists before exec, so a cancel still returns a valid, empty mesh.
    auto mesh = std::make_shared<OMesh>();
    if (dialog.exec() != QDialog::Accepted)
        return mesh;
    // A null info is skipped, but the mesh is still handed over.
    if (info)
        writeParameters(dialog, *info);
    // lastSize changes only when the dialog produced a mesh with faces.
    if (dialog.copyResultTo(*mesh))
        lastSize = Trelsim::largestExtent(Trelsim::meshBox(*mesh));
    return mesh;
}

void TextPlugin::editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info)
{
    // Info from another plug-in, or a missing mesh or info, ends the edit silently.
    if (!info || !mesh || info->pluginId != pluginId)
        return;
    Trelsim::TextDesign design;
    // A list that fails to parse is reported, and the dialog is never shown.
    if (!Trelsim::TextDesign::fromParameters(info->parameters, design)) {
        Trelsim::showLetteringMessage(nullptr, tr("The stored text design cannot be read."));
        return;
    }
    Trelsim::InputTextDialog dialog;
    prepare(dialog);
    // Pre-fills every control from the stored design before the dialog is shown.
    dialog.applyDesign(design);
    if (dialog.exec() != QDialog::Accepted) {
        std::cout << "Error" << std::endl;
        return;
    }
    // The stored design changes only with the mesh it describes.
    OMesh result;
    if (!dialog.copyResultTo(result))
        return;
    writeParameters(dialog, *info);
    *mesh = result;
    lastSize = Trelsim::largestExtent(Trelsim::meshBox(*mesh));
    mesh->fitToSize(lastSize);
}

QColor TextPlugin::modelColor()
{
    return QColor(255, 125, 80, 255);
}

double TextPlugin::modelSize()
{
    return lastSize;
}

}  // namespace ZEL
