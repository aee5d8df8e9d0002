/*
 * Turns a hover-enter on any watched widget into signalMouseHoverIn, passing the widget cast to a
 * push button, so any other widget gives null.
 */
#include "app/shell/ButtonHoverHandler.h"

#include <QEvent>
#include <QPushButton>

ButtonHoverHandler::ButtonHoverHandler(QObject* parent)
    : QObject(parent)
{
}

void ButtonHoverHandler::watch(QWidget* widget)
{
    if (!widget)
        return;
    widget->setAttribute(Qt::WA_Hover);
    widget->installEventFilter(this);
}

bool ButtonHoverHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::HoverEnter)
        emit signalMouseHoverIn(qobject_cast<QPushButton*>(watched));
    // Events are only observed and never consumed, so the widget still gets its own hover
    // handling.
    return QObject::eventFilter(watched, event);
}
