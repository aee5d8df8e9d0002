#pragma once

#include <QMap>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAction;
class QMenu;

namespace ZEL::Warehouse {

class ModelInfoButton;
class ProgressPieWidget;
class Warehouse;

// A warehouse as a two-column grid of model buttons with a context menu
// (UpdateList, UpdateModel, UpdateAll, Stop) and a progress pie over the
// model being fetched. A click on a downloaded model asks to open its
// project file (signalOpenModel), which the main window hands to the scene.
//
// The grid shows the local records; the service's list is asked for only
// through "UpdateList".
class ModelsWidget : public QWidget {
    Q_OBJECT
public:
    enum Action { UpdateList = 0, UpdateModel = 1, UpdateAll = 2, Stop = 3 };

    ModelsWidget(const QString& userName, const QString& password, int kind,
                 QWidget* parent = nullptr);

    Warehouse* store() const { return warehouse; }
    ModelInfoButton* button(int mid) const { return buttons.value(mid, nullptr); }
    QMenu* contextMenu() const { return menu; }
    QAction* action(Action key) const { return actions.value(key, nullptr); }
    ProgressPieWidget* progressPie() const { return pie; }
    // Lays the grid out again.
    void updateButtons();

    // "<name><.png|.tvm>\n<pos/1024> KB/<total/1024> KB"
    static QString progressText(const QString& name, int state, qint64 pos, qint64 total);

signals:
    void signalUpdated();
    // A downloaded model's project file to open in the scene.
    void signalOpenModel(const QString& path);

public slots:
    void onUpdateList();
    void onUpdateAll();
    void onUpdateModel();
    void onStop();
    void onLoadModelFile(int mid);
    void onShowMenu(QPoint pos, int mid);
    void onDownloadModelFinished(int mid, int error);
    void onDownloadProgress(int mid, int state, qlonglong pos, qlonglong total);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    Warehouse* warehouse = nullptr;
    QMap<int, ModelInfoButton*> buttons;
    QMenu* menu = nullptr;
    QMap<int, QAction*> actions;
    int menuModel = -1;
    ProgressPieWidget* pie = nullptr;
};

}  // namespace ZEL::Warehouse
