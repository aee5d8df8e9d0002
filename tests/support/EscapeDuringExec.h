#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

// What pressing Escape did to a dialog running exec().
struct EscapeOutcome {
    // What exec() returned; -1 when Escape left the dialog open and the
    // helper closed it itself.
    int execResult = -1;
    // The dialog became the active window.
    bool windowActive = false;
    // The widget the key went to already held the keyboard focus once the
    // dialog was active, before the helper gave it the focus.
    bool focusOnOpen = false;
    // It held the keyboard focus when the key was pressed.
    bool focusHeld = false;
    // Escape alone ended exec.
    bool closedByEscape = false;
};

// Runs dialog.exec() and, as soon as the dialog shows, activates it, gives
// the keyboard focus to `focus` (a widget inside the dialog, such as the
// view that takes the focus when the dialog opens) and presses and releases
// Escape there, as a user would. A dialog that Escape leaves open is closed
// with done(-1) at once, so the caller's test fails instead of hanging.
inline EscapeOutcome escapeDuringExec(QDialog& dialog, QWidget* focus)
{
    EscapeOutcome outcome;
    QPointer<QWidget> target(focus);
    QTimer::singleShot(0, &dialog, [&dialog, &outcome, target] {
        QApplication::setActiveWindow(&dialog);
        outcome.windowActive = QTest::qWaitForWindowActive(&dialog);
        if (target) {
            outcome.focusOnOpen = QApplication::focusWidget() == target;
            target->setFocus(Qt::OtherFocusReason);
            outcome.focusHeld = target->hasFocus();
            QTest::keyClick(target, Qt::Key_Escape);
        }
        outcome.closedByEscape = !dialog.isVisible();
        if (dialog.isVisible())
            dialog.done(-1);
    });
    const int result = dialog.exec();
    if (outcome.closedByEscape)
        outcome.execResult = result;
    return outcome;
}
