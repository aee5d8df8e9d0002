#include "tools/plugin-probe/DialogDriver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGLWidget>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

namespace ZEL {
namespace Probe {

namespace {

// The dialog as it shows: a widget grab leaves OpenGL views out, so their
// frame buffers are drawn in (those that have an OpenGL context).
QPixmap grabDialog(QWidget* dialog)
{
    QPixmap picture = dialog->grab();
    QPainter painter(&picture);
    for (QGLWidget* view : dialog->findChildren<QGLWidget*>()) {
        if (view->isVisible() && view->isValid())
            painter.drawImage(view->mapTo(dialog, QPoint(0, 0)), view->grabFrameBuffer());
    }
    return picture;
}

}  // namespace

DialogDriver::DialogDriver(QStringList actions, Report report, QObject* parent)
    : QObject(parent), actions(std::move(actions)), report(std::move(report))
{
    scripted = !this->actions.isEmpty();
    timer.setInterval(20);
    connect(&timer, &QTimer::timeout, this, &DialogDriver::tick);
}

void DialogDriver::start()
{
    timer.start();
}

void DialogDriver::tick()
{
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal)
        return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        // A scripted run answers the box; a run without a script leaves it
        // for the user to read and close.
        if (box != reportedBox)
            report(QStringLiteral("message %1").arg(box->text()));
        reportedBox = box;
        if (scripted)
            box->done(QMessageBox::Ok);
        return;
    }
    if (busy)
        return;
    if (!actions.isEmpty()) {
        // Run from a fresh event rather than from this tick: an action may
        // open a message box, whose event loop needs this timer to fire.
        const QString action = actions.takeFirst();
        QPointer<QWidget> dialog(modal);
        busy = true;
        bool ms = false;
        const int pause = action.startsWith(QLatin1String("wait:")) ? action.mid(5).toInt(&ms) : 0;
        if (ms) {
            // The dialog runs on, painting and ticking, meanwhile.
            QTimer::singleShot(pause, this, [this] { busy = false; });
            return;
        }
        QTimer::singleShot(0, this, [this, dialog, action] {
            if (!dialog || !run(dialog, action))
                report(QStringLiteral("action failed %1").arg(action));
            busy = false;
        });
        return;
    }
    if (scripted)
        modal->close();
}

bool DialogDriver::run(QWidget* dialog, const QString& action)
{
    const int colon = action.indexOf(QLatin1Char(':'));
    const QString verb = colon < 0 ? action : action.left(colon);
    const QString argument = colon < 0 ? QString() : action.mid(colon + 1);
    if (verb == QLatin1String("close")) {
        dialog->close();
        return true;
    }
    if (verb == QLatin1String("load")) {
        bool accepted = false;
        const bool called = QMetaObject::invokeMethod(dialog, "loadImageFile", Qt::DirectConnection,
                                                      Q_RETURN_ARG(bool, accepted),
                                                      Q_ARG(QString, argument));
        report(QStringLiteral("loaded %1").arg(accepted ? "yes" : "no"));
        return called;
    }
    if (verb == QLatin1String("trigger")) {
        auto* act = dialog->findChild<QAction*>(argument);
        if (!act)
            return false;
        act->trigger();
        return true;
    }
    if (verb == QLatin1String("grab"))
        return grabDialog(dialog).save(argument);
    if (verb == QLatin1String("press")) {
        auto* button = dialog->findChild<QAbstractButton*>(argument);
        if (!button)
            return false;
        button->click();
        return true;
    }
    if (verb == QLatin1String("set")) {
        const int eq = argument.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString name = argument.left(eq);
        const QString value = argument.mid(eq + 1);
        if (auto* edit = dialog->findChild<QLineEdit*>(name)) {
            edit->setText(value);
            return true;
        }
        if (auto* box = dialog->findChild<QComboBox*>(name)) {
            bool ok = false;
            const int index = value.toInt(&ok);
            if (!ok || index < 0 || index >= box->count())
                return false;
            box->setCurrentIndex(index);
            return true;
        }
        return false;
    }
    return false;
}

}  // namespace Probe
}  // namespace ZEL
