#include "app/shell/WindowPositionSync.h"

#include "app/shell/ShellLog.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWidget>

namespace ZEL {

namespace {

// How far Qt's record of widget's window is off, for a press at local in
// widget that the window system places at global on the screen; (0, 0)
// when the record is right.
QPoint drift(const QWidget* widget, const QPoint& local, const QPoint& global)
{
    return global - widget->mapToGlobal(local);
}

}  // namespace

WindowPositionSync::WindowPositionSync(QWidget* window)
    : QObject(window)
    , window(window)
{
    // Presses go to the widget under the pointer, which may be any of the
    // window's widgets: they are watched where they all pass.
    QCoreApplication::instance()->installEventFilter(this);
}


bool WindowPositionSync::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && window && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        if (widget->window() == window) {
            const auto* press = static_cast<QMouseEvent*>(event);
            const QPoint off = drift(widget, press->pos(), press->globalPos());
            if (!off.isNull()) {
                qCDebug(lcShell) << "window position corrected by" << off;
                window->move(window->pos() + off);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ZEL
