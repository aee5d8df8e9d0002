// The updater program itself, copied into a scratch application folder and
// run against the real web service.

#include "UpdateFixture.h"
#include "support/TestPaths.h"
#include "support/WebServiceProcess.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace UpdateFixture;

#ifdef TARVO_WEBSERVICE_EXE


// Run from a folder holding a decoy "Tarvo" and "7-Zip/7z": the update
// comes from the server, lands in the program's own folder, and only the
// program's own Tarvo runs.
TEST(UpdaterProgram, UpdatesItsOwnFolderFromTheService)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("program"));
    WebServiceProcess service(QStringLiteral(TARVO_WEBSERVICE_EXE), dir + QStringLiteral("/service"));
    ASSERT_GT(service.port(), 0);

    const KeyPair key = makeKeyPair();
    const QString src = dir + QStringLiteral("/src");
    makeNewVersion(src);
    writePublicKey(src, key);
    const QString archive = service.dataDir() + QStringLiteral("/updates/tarvo2_updater.7z");
    ASSERT_TRUE(pack(src, archive));
    writeFile(archive + QStringLiteral(".sig"), sign(readFile(archive), key));

    const QString app = dir + QStringLiteral("/app");
    makeOldAppFolder(app);
    writePublicKey(app, key);
    ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_UPDATER_EXE), app + QStringLiteral("/updater")));
    // A named pipe where its translation goes is not waited on: the texts
    // stay English.
    ASSERT_EQ(::mkfifo(QFile::encodeName(app + QStringLiteral("/updater.qm")).constData(), 0600), 0);

    const QString decoy = dir + QStringLiteral("/decoy");
    writeScript(decoy + QStringLiteral("/Tarvo"), "echo decoy >> \"$(dirname \"$0\")/ran\"\n");
    writeScript(decoy + QStringLiteral("/7-Zip/7z"),
                "echo decoy >> \"$(dirname \"$0\")/../ran\"\nexit 1\n");

    const QString home = dir + QStringLiteral("/home");
    QDir().mkpath(home + QStringLiteral("/Documents"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.remove(QStringLiteral("XDG_DOCUMENTS_DIR"));
    env.insert(QStringLiteral("TARVO_UPDATE_URL"), service.base());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A PATH whose first entry is the current folder must not reach the decoy.
    env.insert(QStringLiteral("PATH"), QStringLiteral(".:") + env.value(QStringLiteral("PATH")));

    QProcess updater;
    updater.setProcessEnvironment(env);
    updater.setWorkingDirectory(decoy);
    updater.start(app + QStringLiteral("/updater"), {QStringLiteral("1.2.3")});
    ASSERT_TRUE(updater.waitForFinished(60000));
    const QByteArray log = updater.readAllStandardError();
    EXPECT_EQ(updater.exitCode(), 0) << log.constData();
    EXPECT_TRUE(log.contains("TARVO 2 Version:1.2.3")) << log.constData();

    EXPECT_EQ(readFile(app + QStringLiteral("/data/changed.txt")), QByteArray("new"));
    EXPECT_EQ(readFile(app + QStringLiteral("/newdir/f.txt")), QByteArray("fresh"));
    EXPECT_EQ(readFile(app + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("/updater")));
    EXPECT_TRUE(snapshot(home + QStringLiteral("/Documents/TARVO/Updates")).isEmpty());

    const QString marker = app + QStringLiteral("/marker");
    // The started program makes the file before it writes the line: wait
    // for the line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(marker) == "started\n"; }, 20000))
        << readFile(marker).constData();
    EXPECT_FALSE(QFile::exists(decoy + QStringLiteral("/ran")));
}

#endif
