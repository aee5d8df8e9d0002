/*
 * Each copy of this code keeps at most one relay as a direct child of the application object,
 * under a fixed object name so that other copies can find it. ensureOwn() makes it when a handler
 * or asker is set. foreign() finds another copy's relay. The relay's methods call MessageSink's
 * Here variants, so a relayed message is never forwarded again.
 */
#include "MessageRelay.h"

#include "MessageSink.h"

#include <QCoreApplication>
#include <QPointer>

namespace ZEL {

namespace {

// The QPointer becomes null once the application deletes its child, so a later ensureOwn() makes a
// new relay instead of returning a dangling one.
QPointer<MessageRelay>& own()
{
    static QPointer<MessageRelay> relay;
    return relay;
}

}  // namespace

MessageRelay::MessageRelay(QObject* parent) : QObject(parent)
{
    setObjectName(QLatin1String(objectNameOfRelay));
}

MessageRelay* MessageRelay::ensureOwn()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!own() && application)
        own() = new MessageRelay(application);
    return own();
}

QObject* MessageRelay::foreign()
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application)
        return nullptr;
    const QList<QObject*> relays = application->findChildren<QObject*>(
        QLatin1String(objectNameOfRelay), Qt::FindDirectChildrenOnly);
    for (QObject* relay : relays) {
        // Skipping own() keeps a copy from calling back into itself.
        if (relay != own())
            return relay;
    }
    return nullptr;
}

void MessageRelay::show(const QString& title, const QString& text, int width, int height,
                        const QString& iconPath)
{
    MessageSink::showHere(title, text, width, height, iconPath);
}

bool MessageRelay::ask(const QString& title, const QString& text)
{
    return MessageSink::askHere(title, text);
}

}  // namespace ZEL
