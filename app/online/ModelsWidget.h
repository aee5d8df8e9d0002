#pragma once

#include <QMap>
#include <QPoint>
#include <QString>
#include <QWidget>

class QAction;
class QLabel;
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
//
// A model that fails to download is told below the grid, in a line with
// its name, why and what to do (FailureText), and in its button's tool
// tip; the line stays until the next pass or list update starts.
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
    // The line below the grid that tells the last failed download; hidden
    // while there is none.
    QLabel* problemLine() const { return problemLabel; }
    // Lays the grid out again.
    void updateButtons();

    // "<name><.png|.tvm>\n<pos> of <total> <unit>", both in KB below 1 MB
    // (bytes / 1024), else in MB with one decimal; without a total
    // (negative), only what arrived and its unit.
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
    // Shows text in the line below the grid (hides it when empty) and lays
    // the widget out again.
    void tellProblem(const QString& text);
    // Forgets every model's problem and hides the line.
    void clearProblems();
    // Sizes the widget to the grid and the line below it.
    void fitSize();

    Warehouse* warehouse = nullptr;
    QMap<int, ModelInfoButton*> buttons;
    QMenu* menu = nullptr;
    QMap<int, QAction*> actions;
    int menuModel = -1;
    ProgressPieWidget* pie = nullptr;
    QLabel* problemLabel = nullptr;
};

}  // namespace ZEL::Warehouse
