/*
 * Lays a Warehouse's models out as a two-column grid of ModelInfoButtons, created once per mid and
 * reused, and sizes itself to the grid plus a wrapped problem line below it. Context-menu slots
 * check that the warehouse is idle, clear earlier problems and start its work. The warehouse
 * answers through signalDownloadProgress, which writes progress into the button and lays the pie
 * over it, and signalDownloadModelFinished, which hides the pie and sets or clears the model's
 * problem. signalUpdated tells the owner that the list or the widget's size changed.
 */
#include "app/online/ModelsWidget.h"

#include "app/online/FailureText.h"
#include "app/online/HttpApi.h"
#include "app/online/ModelInfoButton.h"
#include "app/online/ProgressPieWidget.h"
#include "app/online/Warehouse.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>

namespace ZEL::Warehouse {

namespace {

// The grid: two columns kColumn apart, rows kRow apart, kMargin from the
// widget's edges.
constexpr int kWidth = 256;
constexpr int kMinHeight = 240;
constexpr int kColumn = 125;
constexpr int kRow = 120;
constexpr int kMargin = 5;

// bytes in KB (whole) when inMegabytes is false, else in MB with one
// decimal; the unit follows the number when withUnit.
QString amountText(qint64 bytes, bool inMegabytes, bool withUnit = true)
{
    // 1,572,864 bytes gives "1.5 MB" in megabytes, or "1536 KB" otherwise.
    const QString number = inMegabytes
                               ? QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1)
                               : QString::number(bytes / 1024);
    if (!withUnit)
        return number;
    return number + (inMegabytes ? QStringLiteral(" MB") : QStringLiteral(" KB"));
}

}  // namespace

ModelsWidget::ModelsWidget(const QString& userName, const QString& password, int kind,
                           QWidget* parent)
    : QWidget(parent)
    , warehouse(new Warehouse(userName, password, kind, this))
{
    // Hidden until the first progress report places it over a button.
    pie = new ProgressPieWidget(this);
    pie->hide();
    problemLabel = new QLabel(this);
    problemLabel->setObjectName(QStringLiteral("downloadProblem"));
    // The model's name comes from the service: shown as plain text.
    problemLabel->setTextFormat(Qt::PlainText);
    problemLabel->setWordWrap(true);
    problemLabel->hide();
    connect(warehouse, &Warehouse::signalDownloadProgress, this, &ModelsWidget::onDownloadProgress);
    connect(warehouse, &Warehouse::signalDownloadModelFinished, this,
            &ModelsWidget::onDownloadModelFinished);

    menu = new QMenu(this);
    // Each menu entry's untranslated text, its slot and its key in actions, by which onShowMenu
    // shows only the entries that fit.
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
    // The grid starts from the records on disk; nothing is asked of the service here.
    warehouse->loadLocalRecords();
    updateButtons();
}

void ModelsWidget::updateButtons()
{
    // Buttons are never deleted: one whose model left the list stays hidden, and comes back with a
    // fresh record if its mid returns.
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
        // The n-th model goes to column n % 2, row n / 2: n = 3 sits at (130, 125).
        b->move((n % 2) * kColumn + kMargin, (n / 2) * kRow + kMargin);
        ++n;
    }
    fitSize();
}

void ModelsWidget::fitSize()
{
    const int count = warehouse->modelIds().size();
    // Room for one row past count / 2 full rows: 5 models give 2 * 120 + 120 + 5 = 365 pixels, and
    // never less than 240.
    int height = qMax((count / 2) * kRow + kRow + kMargin, kMinHeight);
    if (!problemLabel->isHidden()) {
        // Below the last row of the grid.
        const int top = ((count + 1) / 2) * kRow + kMargin;
        const int width = kWidth - 2 * kMargin;
        const int lines = problemLabel->heightForWidth(width);
        problemLabel->setGeometry(kMargin, top, width, lines);
        height = qMax(height, top + lines + kMargin);
    }
    // The minimum first: the widget may also grow smaller.
    setMinimumSize(kWidth, height);
    resize(kWidth, height);
}

void ModelsWidget::tellProblem(const QString& text)
{
    // Nothing to do when the text and its visibility already match.
    if (text == problemLabel->text() && problemLabel->isHidden() == text.isEmpty())
        return;
    problemLabel->setText(text);
    problemLabel->setVisible(!text.isEmpty());
    const QSize before = size();
    fitSize();
    // signalUpdated only when the size changed, so the owner is not told of a change that moved
    // nothing.
    if (size() != before)
        emit signalUpdated();
}

void ModelsWidget::clearProblems()
{
    for (ModelInfoButton* b : buttons)
        b->setProblem(QString());
    tellProblem(QString());
}

QString ModelsWidget::progressText(const QString& name, int state, qint64 pos, qint64 total)
{
    const QString extension = state == Warehouse::Picture   ? QStringLiteral(".png")
                              : state == Warehouse::Project ? QStringLiteral(".tvm")
                                                            : QString();
    // One unit for both numbers, chosen by the larger: pos 524,288 of total 2,097,152 gives "0.5
    // of 2.0 MB".
    const bool inMegabytes = qMax(pos, total) >= 1024 * 1024;
    // The unit once, after the total: the line has the room of a button.
    return name + extension + QStringLiteral("\n")
           + (total < 0 ? amountText(pos, inMegabytes)
                        : tr("%1 of %2").arg(amountText(pos, inMegabytes, false),
                                             amountText(total, inMegabytes)));
}

void ModelsWidget::onShowMenu(QPoint pos, int mid)
{
    menu->move(pos);
    // While the warehouse is busy only Stop shows, and menuModel keeps the model chosen before.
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
    clearProblems();
    // updateButtons runs once updateList returns, so the grid shows the list as it then stands.
    warehouse->updateList();
    updateButtons();
    emit signalUpdated();
    // A list the user stopped with "Stop" starts no pass either.
    if (warehouse->httpClient()->failure() != HttpApi::Failure::Stopped)
        warehouse->downloadPictures();
}

void ModelsWidget::onUpdateAll()
{
    if (warehouse->isBusy())
        return;
    clearProblems();
    warehouse->downloadAll();
}

void ModelsWidget::onUpdateModel()
{
    // menuModel is the model whose button opened the menu; a menu from the background leaves it -1
    // and nothing starts.
    if (warehouse->isBusy() || menuModel <= 0)
        return;
    clearProblems();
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
    // Only a model with a downloaded project or picture, and only when its .tvm file is on disk,
    // is offered for opening.
    if (!r || (r->status != ModelInfo::Complete && r->status != ModelInfo::PictureOnly))
        return;
    const QString project = r->localPath + QStringLiteral(".tvm");
    if (QFile::exists(project))
        emit signalOpenModel(project);
}

void ModelsWidget::onDownloadModelFinished(int mid, int error)
{
    QString why;
    // Any nonzero error is explained from the warehouse's last problem; success leaves why empty,
    // which clears the button's problem.
    if (error != 0) {
        const Warehouse::Problem problem = warehouse->lastProblem();
        why = FailureText::text(FailureText::Work::Download, problem.failure, problem.status,
                                problem.folder);
    }
    ModelInfoButton* b = buttons.value(mid, nullptr);
    if (b) {
        b->setProblem(why);
        // Redrawing also brings back the full icon and the name after the progress text.
        b->slotUpdateByInfo();
    }
    pie->hide();
    if (why.isEmpty())
        return;
    const auto r = warehouse->record(mid);
    // The mid stands in when the record has no name.
    const QString name = r && !r->name.isEmpty() ? r->name : QString::number(mid);
    tellProblem(tr("%1: %2").arg(name, why));
}

void ModelsWidget::onDownloadProgress(int mid, int state, qlonglong pos, qlonglong total)
{
    ModelInfoButton* b = buttons.value(mid, nullptr);
    if (!b)
        return;
    b->showProgressText(progressText(b->modelName(), state, pos, total));
    // The pie covers the button and is raised, since buttons created later are stacked above it.
    pie->setGeometry(b->geometry());
    pie->setProgress(pos, total);
    pie->show();
    pie->raise();
}

}  // namespace ZEL::Warehouse
