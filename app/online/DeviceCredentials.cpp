#include "app/online/DeviceCredentials.h"
#include "app/online/OnlineLog.h"

#include "app/online/PasswordStore.h"

#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace ZEL {

namespace {

struct Held {
    QMutex mutex;
    QHash<QString, QString> byUser;
};

Held& held()
{
    static Held instance;
    return instance;
}

}  // namespace

QString DeviceCredentials::of(const QString& userName)
{
    Held& h = held();
    const QMutexLocker lock(&h.mutex);
    return h.byUser.value(userName);
}

void DeviceCredentials::recall(PasswordStore& store, const QString& userName)
{
    if (!of(userName).isEmpty() || !store.isAvailable())
        return;
    const std::optional<QString> stored = store.load(storeKey(userName));
    if (!stored || !isWellFormed(*stored))
        return;
    Held& h = held();
    const QMutexLocker lock(&h.mutex);
    if (!h.byUser.contains(userName))
        h.byUser.insert(userName, *stored);
}

bool DeviceCredentials::keep(PasswordStore* store, const QString& userName,
                             const QString& credential)
{
    if (!isWellFormed(credential))
        return true;
    {
        Held& h = held();
        const QMutexLocker lock(&h.mutex);
        h.byUser.insert(userName, credential);
    }
    if (!store)
        return true;
    const bool kept = store->isAvailable() && store->save(storeKey(userName), credential);
    if (!kept)
        qCDebug(lcOnline) << "the device credential is kept for this run only";
    return kept;
}

QString DeviceCredentials::storeKey(const QString& userName)
{
    return userName + QStringLiteral(" device credential");
}

bool DeviceCredentials::isWellFormed(const QString& text)
{
    if (text.isEmpty() || text.size() > 256)
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9')
                        || u == '-' || u == '.' || u == '_' || u == '~';
        if (!ok)
            return false;
    }
    return true;
}

}  // namespace ZEL
