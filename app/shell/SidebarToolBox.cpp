/*
 * Builds the side bar: a fixed-width scroll area whose widget is a TinkerToolBox with a "Models"
 * section and a "Plugins" section. The plug-in section makes one PluginButton per modelling
 * plug-in of categories 1 and 2, laid two per row. Each button's new meshes go to the scene's
 * operation manager while it still exists. Every key press inside the side bar is swallowed, and
 * every key release is handed to the model scene.
 */
#include "app/shell/SidebarToolBox.h"

#include "app/editing/OperationManager.h"
#include "app/shell/PluginButton.h"
#include "app/shell/PluginManager.h"
#include "app/shell/PresetsWidget.h"
#include "app/shell/ShellLog.h"
#include "app/shell/TinkerToolBox.h"
#include "app/view/ModelScene.h"
#include "common/UiGlobals.h"
#include "common/plugin/ModelingPluginInterface.h"

#include <QDebug>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPalette>
#include <QPointer>
#include <QScrollBar>

namespace ZEL {

// Shared by all instances. It reads 300 until a side bar is constructed, and each constructor
// resets it to 300 times the current scale.
int SidebarToolBox::sidebarWidth = 300;

SidebarToolBox::SidebarToolBox(ModelScene* scene, QWidget* parent)
    : QScrollArea(parent)
    , modelScene(scene)
{
    const double scale = uiScaleFactor();
    setBackgroundRole(QPalette::Light);
    viewport()->setBackgroundRole(QPalette::Light);
    viewport()->setAutoFillBackground(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    sidebarWidth = int(300 * scale);
    setObjectName(QStringLiteral("sidebar tool box"));
    setFixedWidth(sidebarWidth);

    // The tool box has to exist before the sections, since both add their content to it.
    tinkerToolBox = new TinkerToolBox(this);
    tinkerToolBox->resize(int(300 * scale), int(180 * scale));

    buildModelsSection();
    buildPluginsSection();

    // The widget is set only after both sections are added, so the scroll area takes the box at
    // its full stacked height.
    setWidget(tinkerToolBox);

    // Keys sent to the side bar's parts come to the side bar: a focused
    // button would otherwise move the focus with the arrow keys, and with it
    // the scrolled view.
    for (QWidget* part : findChildren<QWidget*>())
        part->installEventFilter(this);
}

SidebarToolBox::~SidebarToolBox() = default;

void SidebarToolBox::buildModelsSection()
{
    const double scale = uiScaleFactor();
    presets = new PresetsWidget(this);
    presets->resize(sidebarWidth, int(200 * scale));
    presets->move(int(10 * scale), int(10 * scale));
    tinkerToolBox->addItem(presets, QStringLiteral("Models"));
}

void SidebarToolBox::buildPluginsSection()
{
    const double scale = uiScaleFactor();
    pluginsPanel = new QWidget(this);
    auto* box = new QGroupBox(pluginsPanel);
    box->move(0, int(10 * scale));
    auto* grid = new QGridLayout(box);
    grid->setMargin(int(5 * scale));
    grid->setAlignment(Qt::AlignHCenter);

    firstCategoryButtons.clear();
    secondCategoryButtons.clear();

    // New meshes go to the scene's operation manager, which starts placing
    // them in the view. The manager may go before the buttons.
    QPointer<OperationManager> manager =
        modelScene && modelScene->operationManager ? modelScene->operationManager.get() : nullptr;
    const PluginButton::MeshSink sink = [manager](std::shared_ptr<OMesh> mesh,
                                                  std::shared_ptr<ModelPluginInfo> info,
                                                  QColor color, double size) {
        if (manager)
            manager->slotAddMesh(std::move(mesh), std::move(info), color, size);
    };

    // One counter runs across both categories, so category 2 continues the grid where category 1
    // stopped. For example, the third button goes to row 1, column 0.
    int position = 0;
    auto addButtons = [&](int category, QList<PluginButton*>& list) {
        PluginManager* plugins = PluginManager::instance;
        // Without a plug-in manager there are no buttons. An object that is not a modelling
        // plug-in is skipped and takes no grid cell.
        const int count = plugins ? plugins->size(category) : 0;
        for (int i = 0; i < count; ++i) {
            auto* plugin = qobject_cast<ModelingPluginInterface*>(plugins->at(category, i));
            if (!plugin)
                continue;
            auto* button = new PluginButton(plugin, sink, box);
            list.append(button);
            grid->addWidget(button, position / 2, position % 2);
            ++position;
        }
    };

    addButtons(1, firstCategoryButtons);
    // Tooltips are set only when the category has exactly the expected number of buttons; any
    // other count leaves them unset.
    if (firstCategoryButtons.size() == 2) {
        firstCategoryButtons[0]->setToolTip(tr("bmesh tooltip"));
        firstCategoryButtons[1]->setToolTip(tr("polycube tooltip"));
    }

    addButtons(2, secondCategoryButtons);
    if (secondCategoryButtons.size() == 4) {
        secondCategoryButtons[0]->setToolTip(tr("3D text"));
        secondCategoryButtons[1]->setToolTip(tr("rotate models"));
        secondCategoryButtons[2]->setToolTip(tr("relief modles"));
        secondCategoryButtons[3]->setToolTip(tr("2d to 3d"));
    }

    const int total = firstCategoryButtons.size() + secondCategoryButtons.size();
    qCDebug(lcShell) << "plug-in buttons:" << total;

    // The integer division rounds up to whole rows before scaling. For example, 5 buttons at scale
    // 1 give 3 rows and 450 pixels. With no buttons the height is 0, which addItem treats as no
    // expanded height.
    const int height = int((total + 1) / 2 * 150 * scale);
    pluginsPanel->resize(sidebarWidth, height);
    tinkerToolBox->addItem(pluginsPanel, QStringLiteral("Plugins"), height);
}

void SidebarToolBox::keyPressEvent(QKeyEvent* event)
{
    // Neither scroll nor pass the key on.
    event->accept();
}

// The scene receives a copy of the key code together with the modifier flags as an int.
void SidebarToolBox::keyReleaseEvent(QKeyEvent* event)
{
    if (modelScene) {
        int key = event->key();
        modelScene->keyRelease(&key, int(event->modifiers()));
    }
    event->accept();
}

bool SidebarToolBox::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true stops the press from reaching the button or scroll bar, so it cannot move
    // focus or scroll.
    if (event->type() == QEvent::KeyPress) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        // Releases are forwarded to the scene and then stopped, so the watched widget never sees
        // them.
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace ZEL
