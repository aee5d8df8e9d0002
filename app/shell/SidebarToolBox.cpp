#include "app/shell/SidebarToolBox.h"

#include "app/editing/OperationManager.h"
#include "app/shell/PluginButton.h"
#include "app/shell/PluginManager.h"
#include "app/shell/PresetsWidget.h"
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

int SidebarToolBox::sidebarWidth = 300;

SidebarToolBox::SidebarToolBox(ModelScene* scene, QWidget* parent)
    : QScrollArea(parent)
    , m_scene(scene)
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

    m_toolBox = new TinkerToolBox(this);
    m_toolBox->resize(int(300 * scale), int(180 * scale));

    buildModelsSection();
    buildPluginsSection();

    setWidget(m_toolBox);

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
    m_presets = new PresetsWidget(this);
    m_presets->resize(sidebarWidth, int(200 * scale));
    m_presets->move(int(10 * scale), int(10 * scale));
    m_toolBox->addItem(m_presets, QStringLiteral("Models"));
}

void SidebarToolBox::buildPluginsSection()
{
    const double scale = uiScaleFactor();
    m_pluginsWidget = new QWidget(this);
    auto* box = new QGroupBox(m_pluginsWidget);
    box->move(0, int(10 * scale));
    auto* grid = new QGridLayout(box);
    grid->setMargin(int(5 * scale));
    grid->setAlignment(Qt::AlignHCenter);

    m_categoryOneButtons.clear();
    m_categoryTwoButtons.clear();

    // New meshes go to the scene's operation manager, which starts placing
    // them in the view. The manager may go before the buttons.
    QPointer<OperationManager> manager =
        m_scene && m_scene->operationManager ? m_scene->operationManager.get() : nullptr;
    const PluginButton::MeshSink sink = [manager](std::shared_ptr<OMesh> mesh,
                                                  std::shared_ptr<ModelPluginInfo> info,
                                                  QColor color, double size) {
        if (manager)
            manager->slotAddMesh(std::move(mesh), std::move(info), color, size);
    };

    int position = 0;
    auto addButtons = [&](int category, QList<PluginButton*>& list) {
        PluginManager* plugins = PluginManager::instance;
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

    addButtons(1, m_categoryOneButtons);
    if (m_categoryOneButtons.size() == 2) {
        m_categoryOneButtons[0]->setToolTip(tr("bmesh tooltip"));
        m_categoryOneButtons[1]->setToolTip(tr("polycube tooltip"));
    }

    addButtons(2, m_categoryTwoButtons);
    if (m_categoryTwoButtons.size() == 4) {
        m_categoryTwoButtons[0]->setToolTip(tr("3D text"));
        m_categoryTwoButtons[1]->setToolTip(tr("rotate models"));
        m_categoryTwoButtons[2]->setToolTip(tr("relief modles"));
        m_categoryTwoButtons[3]->setToolTip(tr("2d to 3d"));
    }

    const int total = m_categoryOneButtons.size() + m_categoryTwoButtons.size();
    qDebug() << "plug-in buttons:" << total;

    const int height = int((total + 1) / 2 * 150 * scale);
    m_pluginsWidget->resize(sidebarWidth, height);
    m_toolBox->addItem(m_pluginsWidget, QStringLiteral("Plugins"), height);
}

void SidebarToolBox::keyPressEvent(QKeyEvent* event)
{
    // Neither scroll nor pass the key on.
    event->accept();
}

void SidebarToolBox::keyReleaseEvent(QKeyEvent* event)
{
    if (m_scene) {
        int key = event->key();
        m_scene->keyRelease(&key, int(event->modifiers()));
    }
    event->accept();
}

bool SidebarToolBox::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyRelease) {
        keyReleaseEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QScrollArea::eventFilter(watched, event);
}

}  // namespace ZEL
