/*
 * Resolves test paths: data files come from TARVO_TEST_DATA when it is set, else from the source
 * tree's tests/data, and scratch folders lie below whatever HOME holds at the call.
 */
#include "TestPaths.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

namespace TestPaths {

QString dataDir()
{
    const QByteArray env = qgetenv("TARVO_TEST_DATA");
    if (!env.isEmpty())
        return QString::fromLocal8Bit(env);
    return QStringLiteral(TARVO_SOURCE_DIR "/tests/data");
}

QString data(const QString& name)
{
    return dataDir() + QLatin1Char('/') + name;
}

QString home()
{
    return QString::fromLocal8Bit(qgetenv("HOME"));
}

QString freshDir(const QString& hint)
{
    // Atomic and shared by all calls, so even calls from different threads get different suffixes:
    // hint_0, hint_1, and so on.
    static QAtomicInt counter;
    const QString path = home() + QStringLiteral("/scratch/") + hint + QLatin1Char('_')
                         + QString::number(counter.fetchAndAddRelaxed(1));
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

}  // namespace TestPaths
