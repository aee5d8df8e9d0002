#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

namespace ZEL {
namespace Probe {

// Drives the modal dialogs a plug-in opens, from the event loop the dialog
// runs: message boxes are reported (once each); with a script they are
// closed, without one they stay up for the user. The script's actions (see
// ProbeOptions) run one per tick on the active modal dialog. Once the script
// is done a dialog still open is closed, so a scripted run always returns.
class DialogDriver : public QObject {
    Q_OBJECT

public:
    using Report = std::function<void(const QString& line)>;

    DialogDriver(QStringList actions, Report report, QObject* parent = nullptr);

    // Starts watching; actions run only once a modal dialog is up.
    void start();

    // Actions not yet run.
    QStringList remaining() const { return actions; }

private:
    void tick();
    bool run(QWidget* dialog, const QString& action);

    QStringList actions;
    Report report;
    QTimer timer;
    bool scripted;
    // The message box last reported, so an open one is reported once.
    QPointer<QWidget> reportedBox;
    // An action is running (it may be waiting in a message box).
    bool busy = false;
};

}  // namespace Probe
}  // namespace ZEL
