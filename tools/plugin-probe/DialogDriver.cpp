#include "tools/plugin-probe/DialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace ZEL {
namespace Probe {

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
        report(QStringLiteral("message %1").arg(box->text()));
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
