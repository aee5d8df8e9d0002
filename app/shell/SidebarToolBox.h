#pragma once

#include <QList>
#include <QScrollArea>

class QKeyEvent;
class TinkerToolBox;

namespace ZEL {

class ModelScene;
class PluginButton;
class PresetsWidget;

// The "Design" tab of the main window's side bar: a scrollable tool box with
// the preset shape library ("Models") over one button per loaded modelling
// plug-in of categories 1 and 2 ("Plugins"). The plug-ins must be loaded
// before it is built.
//
// It swallows key presses, also those sent to its buttons and scroll bars
// (they neither scroll it, move the focus nor reach its parent), and hands
// every key release to the model scene.
class SidebarToolBox : public QScrollArea {
    Q_OBJECT

public:
    // The scene is not owned and must outlive the side bar; its operation
    // manager receives the plug-in buttons' new meshes.
    SidebarToolBox(ModelScene* scene, QWidget* parent);
    ~SidebarToolBox() override;

    // Width of the side bar, 300 x scale; set by the constructor.
    static int sidebarWidth;

    TinkerToolBox* toolBox() const { return tinkerToolBox; }
    PresetsWidget* presetsWidget() const { return presets; }
    // The "Plugins" section's content (the plug-in buttons' group box lies
    // in it).
    QWidget* pluginsWidget() const { return pluginsPanel; }
    // Buttons of the category-1 and the category-2 plug-ins, in list order.
    const QList<PluginButton*>& categoryOneButtons() const { return firstCategoryButtons; }
    const QList<PluginButton*>& categoryTwoButtons() const { return secondCategoryButtons; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // The same for the keys its buttons and scroll bars receive.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildModelsSection();
    void buildPluginsSection();

    ModelScene* modelScene = nullptr;  // not owned
    TinkerToolBox* tinkerToolBox = nullptr;
    QList<PluginButton*> firstCategoryButtons;
    QList<PluginButton*> secondCategoryButtons;
    PresetsWidget* presets = nullptr;
    QWidget* pluginsPanel = nullptr;
};

}  // namespace ZEL
