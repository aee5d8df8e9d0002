/*
 * Keeps passwords in the system keyring through QtKeychain, each job run to its end by run(): a
 * local event loop waits for the job's finished signal or the time limit. isAvailable() probes
 * once by reading a fixed key and caches the answer; save(), load() and remove() refuse without
 * it. A timed-out job deletes itself later, so a job is deleted here only when run() returned
 * true.
 */
#include "app/online/KeychainPasswordStore.h"
#include "app/online/OnlineLog.h"

#include <qt5keychain/keychain.h>

#include <QDebug>
#include <QEventLoop>
#include <QTimer>

namespace ZEL {

KeychainPasswordStore::KeychainPasswordStore(const QString& service, int timeoutMs)
    : serviceName(service)
    , jobTimeoutMs(timeoutMs)
{
}

bool KeychainPasswordStore::run(QKeychain::Job* job)
{
    // With auto-delete off the job outlives finished, so its error and data can still be read
    // afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    QEventLoop loop;
    bool done = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    QTimer::singleShot(jobTimeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // finished may already have come during start(); entering the loop then would wait out the
    // whole time limit.
    if (!done)
        loop.exec();
    if (!done) {
        // The job may still finish later; let it clean up after itself.
        job->setAutoDelete(true);
        QObject::disconnect(job, nullptr, &loop, nullptr);
    }
    return done;
}

bool KeychainPasswordStore::isAvailable()
{
    if (available < 0) {
        auto* job = new QKeychain::ReadPasswordJob(serviceName);
        job->setKey(QStringLiteral("tarvo-keyring-probe"));
        const bool done = run(job);
        // A missing probe key still counts as available: the keyring answered.
        available = done
                      && (job->error() == QKeychain::NoError
                          || job->error() == QKeychain::EntryNotFound);
        if (done) {
            if (!available)
                qCDebug(lcOnline) << "no keyring available:" << job->errorString();
            delete job;
        }
    }
    return available == 1;
}

bool KeychainPasswordStore::save(const QString& userName, const QString& password)
{
    if (!isAvailable())
        return false;
    auto* job = new QKeychain::WritePasswordJob(serviceName);
    job->setKey(userName);
    job->setTextData(password);
    if (!run(job))
        return false;
    const bool ok = job->error() == QKeychain::NoError;
    delete job;
    return ok;
}

std::optional<QString> KeychainPasswordStore::load(const QString& userName)
{
    if (!isAvailable())
        return std::nullopt;
    auto* job = new QKeychain::ReadPasswordJob(serviceName);
    job->setKey(userName);
    if (!run(job))
        return std::nullopt;
    std::optional<QString> result;
    if (job->error() == QKeychain::NoError)
        result = job->textData();
    delete job;
    return result;
}

void KeychainPasswordStore::remove(const QString& userName)
{
    if (!isAvailable())
        return;
    auto* job = new QKeychain::DeletePasswordJob(serviceName);
    job->setKey(userName);
    if (run(job))
        delete job;
}

}  // namespace ZEL
