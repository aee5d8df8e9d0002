#include "app/online/ModelsWidget.h"

#include "app/online/HttpApi.h"
#include "app/online/ModelInfoButton.h"
#include "app/online/ProgressPieWidget.h"
#include "app/online/Warehouse.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QMenu>

namespace ZEL::Warehouse {

ModelsWidget::ModelsWidget(const QString& userName, const QString& password, int kind,
                           QWidget* parent)
    : QWidget(parent)
    , warehouse(new Warehouse(userName, password, kind, this))
{
    pie = new ProgressPieWidget(this);
    pie->hide();
    connect(warehouse, &Warehouse::signalDownloadProgress, this, &ModelsWidget::onDownloadProgress);
    connect(warehouse, &Warehouse::signalDownloadModelFinished, this,
            &ModelsWidget::onDownloadModelFinished);

    menu = new QMenu(this);
    const struct {
        Action key;
        const char* text;
        void (ModelsWidget::*slot)();
    } entries[] = {
        {UpdateModel, QT_TR_NOOP("UpdateModel"), &ModelsWidget::onUpdateModel},
        {UpdateList, QT_TR_NOOP("UpdateList"), &ModelsWidget::onUpdateList},
        {UpdateAll, QT_TR_NOOP("UpdateAll"), &ModelsWidget::onUpdateAll},
        {Stop, QT_TR_NOOP("Stop"), &ModelsWidget::onStop},
    };
    for (const auto& e : entries) {
        QAction* a = menu->addAction(tr(e.text));
        connect(a, &QAction::triggered, this, e.slot);
        actions[e.key] = a;
    }
    warehouse->loadLocalRecords();
    updateButtons();
}

void ModelsWidget::updateButtons()
{
    for (ModelInfoButton* b : buttons)
        b->hide();
    const QList<int> ids = warehouse->modelIds();
    int n = 0;
    for (const int mid : ids) {
        ModelInfoButton* b = buttons.value(mid, nullptr);
        if (!b) {
            b = new ModelInfoButton(warehouse->record(mid), this);
            connect(b, &ModelInfoButton::showMenu, this, &ModelsWidget::onShowMenu);
            connect(b, &ModelInfoButton::loadModelFile, this, &ModelsWidget::onLoadModelFile);
            buttons[mid] = b;
        } else {
            b->setRecord(warehouse->record(mid));
            b->slotUpdateByInfo();
        }
        b->show();
        b->move((n % 2) * 125 + 5, (n / 2) * 120 + 5);
        ++n;
    }
    const int count = ids.size();
    resize(256, qMax((count / 2) * 120 + 125, 240));
    setMinimumSize(size());
}

QString ModelsWidget::progressText(const QString& name, int state, qint64 pos, qint64 total)
{
    const QString extension = state == Warehouse::Picture   ? QStringLiteral(".png")
                              : state == Warehouse::Project ? QStringLiteral(".tvm")
                                                            : QString();
    return name + extension + QStringLiteral("\n") + QString::number(pos / 1024) +
           QStringLiteral(" KB/") + QString::number(total / 1024) + QStringLiteral(" KB");
}

void ModelsWidget::onShowMenu(QPoint pos, int mid)
{
    menu->move(pos);
    for (QAction* a : actions)
        a->setVisible(false);
    if (warehouse->isBusy()) {
        actions[Stop]->setVisible(true);
    } else {
        menuModel = mid > 0 ? mid : -1;
        actions[UpdateModel]->setVisible(mid > 0);
        actions[UpdateList]->setVisible(true);
        actions[UpdateAll]->setVisible(true);
    }
    menu->show();
}

void ModelsWidget::contextMenuEvent(QContextMenuEvent* event)
{
    onShowMenu(event->globalPos(), -1);
}

void ModelsWidget::onUpdateList()
{
    if (warehouse->isBusy())
        return;
    warehouse->updateList();
    updateButtons();
    emit signalUpdated();
    // A list the user stopped with "Stop" starts no pass either.
    if (warehouse->httpClient()->failure() != HttpApi::Failure::Stopped)
        warehouse->downloadPictures();
}

void ModelsWidget::onUpdateAll()
{
    if (!warehouse->isBusy())
        warehouse->downloadAll();
}

void ModelsWidget::onUpdateModel()
{
    if (!warehouse->isBusy() && menuModel > 0)
        warehouse->updateModel(menuModel, true);
}

void ModelsWidget::onStop()
{
    if (warehouse->isBusy())
        warehouse->onStop();
}

void ModelsWidget::onLoadModelFile(int mid)
{
    const auto r = warehouse->record(mid);
    if (!r || (r->status != ModelInfo::Complete && r->status != ModelInfo::PictureOnly))
        return;
    const QString project = r->localPath + QStringLiteral(".tvm");
    if (QFile::exists(project))
        emit signalOpenModel(project);
}

void ModelsWidget::onDownloadModelFinished(int mid, int)
{
    if (ModelInfoButton* b = buttons.value(mid, nullptr))
        b->slotUpdateByInfo();
    pie->hide();
}

void ModelsWidget::onDownloadProgress(int mid, int state, qlonglong pos, qlonglong total)
{
    ModelInfoButton* b = buttons.value(mid, nullptr);
    if (!b)
        return;
    QFont f = b->font();
    f.setPointSize(8);
    b->setFont(f);
    b->setText(progressText(b->modelName(), state, pos, total));
    pie->setGeometry(b->geometry());
    pie->setProgress(pos, total);
    pie->show();
    pie->raise();
}

}  // namespace ZEL::Warehouse
