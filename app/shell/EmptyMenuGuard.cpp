#include "app/shell/EmptyMenuGuard.h"

#include <QEvent>
#include <QMenu>

namespace ZEL {

EmptyMenuGuard::EmptyMenuGuard(QMenu* menu) : QObject(menu) {}

void EmptyMenuGuard::install(QMenu* menu)
{
    menu->installEventFilter(new EmptyMenuGuard(menu));
}

bool EmptyMenuGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show) {
        auto* menu = static_cast<QMenu*>(watched);
        // Closed from the event loop, once the popup is fully shown: a
        // popup hidden while it is being shown would keep its mouse grab.
        if (menu->actions().isEmpty())
            QMetaObject::invokeMethod(menu, [menu] { menu->close(); }, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace ZEL
