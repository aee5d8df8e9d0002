/*
 * Puts one TinkerToolBox inside the scroll area, adds a local-designs section when a scene is
 * given and then, only for a logged-in user, one warehouse grid per entry of a small kind/title
 * table. Every section's open request is forwarded through openModel, so the owner connects to
 * that one signal.
 */
#include "app/shell/WarehouseToolBox.h"

#include "app/online/LinkWidget.h"
#include "app/online/LoginDlg.h"
#include "app/online/ModelsWidget.h"
#include "app/shell/TinkerToolBox.h"
#include "common/UiGlobals.h"

#include <QScrollBar>

namespace ZEL {

WarehouseToolBox::WarehouseToolBox(QWidget* parent, Design::DesignScene* scene)
    : QScrollArea(parent)
{
    viewport()->setBackgroundRole(QPalette::Light);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    toolBox = new TinkerToolBox(this);
    setWidget(toolBox);
    // The starting size is scaled by the UI factor: 280 by 180 at factor 1, 420 by 270 at 1.5.
    toolBox->resize(int(280 * uiScaleFactor()), int(180 * uiScaleFactor()));

    if (scene) {
        auto* designs = new Design::LinkWidget(scene, toolBox);
        designs->setObjectName(QStringLiteral("Mydes"));
        toolBox->addItem(designs, QStringLiteral("Local Saves"), -1);
        connect(designs, &Design::LinkWidget::openDesign, this, &WarehouseToolBox::openModel);
    }

    // Returning here leaves the local section already added; only the online grids depend on a
    // user name.
    const LoginDlg* login = LoginDlg::instance();
    if (!login || login->userName().isEmpty())
        return;
    const struct {
        int kind;
        const char* title;
    } sectionsOfUser[] = {{1, "MyUploads"}, {0, "MyFavourites"}};
    for (const auto& s : sectionsOfUser) {
        auto* models = new Warehouse::ModelsWidget(login->userName(), login->password(), s.kind);
        toolBox->addItem(models, QString::fromLatin1(s.title), -1);
        // A grid's update is routed to the box's slotItemClicked.
        connect(models, &Warehouse::ModelsWidget::signalUpdated, toolBox,
                &TinkerToolBox::slotItemClicked);
        connect(models, &Warehouse::ModelsWidget::signalOpenModel, this,
                &WarehouseToolBox::openModel);
    }
}

}  // namespace ZEL
