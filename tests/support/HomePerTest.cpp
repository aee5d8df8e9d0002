/*
 * OnTestStart points HOME and the XDG folders at a fresh folder numbered per test, and OnTestEnd
 * points them back at processHome and deletes that folder.
 */
#include "support/HomePerTest.h"

#include <QDir>
#include <QFile>

HomePerTest::HomePerTest(const QString& processHome) : processHome(processHome) {}

bool HomePerTest::use(const QString& home)
{
    const QByteArray path = QFile::encodeName(home);
    qputenv("HOME", path);
    qputenv("XDG_CONFIG_HOME", path + "/.config");
    qputenv("XDG_DATA_HOME", path + "/.local/share");
    qputenv("XDG_CACHE_HOME", path + "/.cache");
    qputenv("XDG_DOCUMENTS_DIR", path + "/Documents");
    const QDir dir(home);
    return dir.mkpath(QStringLiteral("Documents")) && dir.mkpath(QStringLiteral(".config"));
}

void HomePerTest::OnTestStart(const ::testing::TestInfo&)
{
    // For example, the third test run in this process gets processHome/test-3; removing it first
    // clears anything left there before.
    testHome = processHome + QStringLiteral("/test-") + QString::number(++testCount);
    QDir(testHome).removeRecursively();
    if (!use(testHome))
        ADD_FAILURE() << "cannot make the test's home " << testHome.toStdString();
}

void HomePerTest::OnTestEnd(const ::testing::TestInfo&)
{
    // Switched back before the removal, so nothing points into the deleted folder.
    use(processHome);
    QDir(testHome).removeRecursively();
}
