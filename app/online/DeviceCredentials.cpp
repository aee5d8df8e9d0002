/*
 * Holds device credentials per user name in one process-wide, mutex-guarded table, and reads them
 * from or writes them to a preferred store with an optional file store as fallback. recall fills a
 * user's entry at most once per run. keep writes memory first and then persists, preferring the
 * store and dropping the file's copy once the store holds it. isWellFormed gates what is read back
 * and what is kept.
 */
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
    // A function-local static, built on first use; C++ makes that first construction thread-safe.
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

void DeviceCredentials::recall(PasswordStore& store, const QString& userName,
                               PasswordStore* file)
{
    // of() releases the lock before the stores are read, so the insert below checks again and does
    // not replace a credential kept by another thread meanwhile.
    if (!of(userName).isEmpty())
        return;
    const QString key = storeKey(userName);
    const bool keyring = store.isAvailable();
    std::optional<QString> stored = keyring ? store.load(key) : std::nullopt;
    // A malformed value in the keyring counts as none, and the file is tried next.
    if (!stored || !isWellFormed(*stored)) {
        stored = file ? file->load(key) : std::nullopt;
        if (!stored || !isWellFormed(*stored))
            return;
        // A keyring that has appeared since takes the credential over.
        if (keyring && store.save(key, *stored))
            file->remove(key);
    }
    Held& h = held();
    const QMutexLocker lock(&h.mutex);
    if (!h.byUser.contains(userName))
        h.byUser.insert(userName, *stored);
}

bool DeviceCredentials::keep(PasswordStore* store, const QString& userName,
                             const QString& credential, PasswordStore* file)
{
    // Text that cannot be a credential is ignored as nothing to keep, which is not a failure.
    if (!isWellFormed(credential))
        return true;
    {
        Held& h = held();
        const QMutexLocker lock(&h.mutex);
        // Memory is updated before persisting, so this run holds the credential even when both
        // stores refuse it.
        h.byUser.insert(userName, credential);
    }
    if (!store && !file)
        return true;
    const QString key = storeKey(userName);
    if (store && store->isAvailable() && store->save(key, credential)) {
        if (file)
            file->remove(key);
        return true;
    }
    // Reached also when the store exists but is unavailable or refuses.
    if (file && file->save(key, credential))
        return true;
    qCDebug(lcOnline) << "the device credential is kept for this run only";
    return false;
}

void DeviceCredentials::forgetAll()
{
    Held& h = held();
    const QMutexLocker lock(&h.mutex);
    h.byUser.clear();
}

QString DeviceCredentials::storeKey(const QString& userName)
{
    // For example, "ann" gives "ann device credential".
    return userName + QStringLiteral(" device credential");
}

bool DeviceCredentials::isWellFormed(const QString& text)
{
    // 1 to 256 characters, each one of the unreserved characters of URIs: ASCII letters, digits,
    // '-', '.', '_' and '~'.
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
