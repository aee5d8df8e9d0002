/*
 * Connects the cage dialog to the host's plug-in calls: createModel starts from a fresh design,
 * while editModel first replays the stored record list into the dialog. Both read the finished
 * mesh from the dialog, and only when it yields one do they write the design records into the
 * model's plug-in record under id 4, which editModel checks before reopening. Any exception from
 * the dialog is logged and shown as a warning instead of reaching the host.
 */
#include "plugins/cagebox/PolycubePlugin.h"

#include "plugins/cagebox/core/CageLog.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/cagebox/dialog/CageModelingWidget.h"

#include <QMessageBox>

#include <exception>

namespace ZEL {
namespace Trelsim {

namespace {

constexpr int PolycubeId = 4;

// Takes null for exceptions not derived from std::exception, which have no message to log.
void reportFailure(const std::exception* e)
{
    qCDebug(cageLog) << "cage design failed:" << (e ? e->what() : "unknown failure");
    QMessageBox::warning(nullptr, PolycubePlugin::tr("PolyCube"),
                         PolycubePlugin::tr("The cage design could not be made."));
}

}  // namespace

PolycubePlugin::PolycubePlugin()
{
    descriptor.author = QStringLiteral("TARVO");
    descriptor.key = QStringLiteral("PolyCube");
    descriptor.category = 1;
    descriptor.id = PolycubeId;
}

void PolycubePlugin::retranslate()
{
    descriptor.displayName = tr("PolyCube");
}

int PolycubePlugin::pluginFlag()
{
    return 0;
}

PluginDescriptor PolycubePlugin::pluginInfo()
{
    return descriptor;
}

std::shared_ptr<OMesh> PolycubePlugin::createModel(std::shared_ptr<ModelPluginInfo>& info)
{
    try {
        CageModeling::CageModelingWidget dialog;
        dialog.setWindowTitle(tr("TARVO"));
        dialog.resize(1000, 700);
        dialog.exec();
        auto mesh = std::make_shared<OMesh>();
        if (dialog.resultMesh(*mesh)) {
            // A caller may pass no record, so one is made to give the design list a place to go.
            if (!info)
                info = std::make_shared<ModelPluginInfo>();
            info->pluginId = PolycubeId;
            dialog.manager->writeDesignRecords(info->parameters);
            return mesh;
        }
    } catch (const std::exception& e) {
        reportFailure(&e);
    } catch (...) {
        reportFailure(nullptr);
    }
    // Reached on cancel or failure: an empty mesh, never null.
    return std::make_shared<OMesh>();
}

void PolycubePlugin::editModel(std::shared_ptr<OMesh>& mesh, std::shared_ptr<ModelPluginInfo>& info)
{
    if (!mesh || !info || info->pluginId != PolycubeId)
        return;
    try {
        CageModeling::CageModelingWidget dialog;
        dialog.setWindowTitle(tr("PolyCube"));
        dialog.resize(1000, 700);
        // A refused list ends the edit before the dialog opens, leaving mesh and record untouched.
        if (!dialog.manager->readDesignRecords(info->parameters)) {
            QMessageBox::warning(
                &dialog, tr("PolyCube"),
                tr("The stored design has more than %1 steps, more than any design made here; "
                   "it cannot be edited.")
                    .arg(CageModeling::OperationManager::maxRecords));
            return;
        }
        // A partly restored design still opens, after the user is told how many lines and steps
        // were dropped.
        if (dialog.manager->skippedLines > 0 || dialog.manager->unfitRecords > 0)
            QMessageBox::information(
                &dialog, tr("PolyCube"),
                tr("Part of the stored design could not be restored: %1 line(s) were not "
                   "understood and %2 step(s) did not fit the design.")
                    .arg(dialog.manager->skippedLines)
                    .arg(dialog.manager->unfitRecords));
        dialog.exec();
        OMesh rebuilt;
        if (!dialog.resultMesh(rebuilt))
            return;
        // The list is written before the mesh is replaced, so a throw here leaves the host's mesh
        // and its record both unchanged.
        QStringList list;
        dialog.manager->writeDesignRecords(list);
        *mesh = rebuilt;
        info->parameters = list;
    } catch (const std::exception& e) {
        reportFailure(&e);
    } catch (...) {
        reportFailure(nullptr);
    }
}

QColor PolycubePlugin::modelColor()
{
    return QColor(255, 125, 80, 255);
}

double PolycubePlugin::modelSize()
{
    return -1.0;
}

}  // namespace Trelsim
}  // namespace ZEL
