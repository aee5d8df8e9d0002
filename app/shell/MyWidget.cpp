#include "app/shell/MyWidget.h"

#include <QEvent>

namespace ZEL {

MyWidget::MyWidget(QWidget* parent)
    : QWidget(parent)
{
    installEventFilter(this);
}

bool MyWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::WindowDeactivate) {
        hide();
        // Passed on: the panel's own widgets still learn of the change.
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ZEL
