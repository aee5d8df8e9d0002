// The updater's window driven in-process against a scripted server: every
// failure leaves the application folder as it was and starts nothing.

#include "FakeUpdateServer.h"
#include "UpdateFixture.h"
#include "support/TerminalCapture.h"
#include "support/TestPaths.h"

#include "updater/ArchiveSignature.h"
#include "updater/TarvoUpdater.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using namespace UpdateFixture;

namespace {

const char kArchivePath[] = "/tarvo2_updater.7z";
const char kSignaturePath[] = "/tarvo2_updater.7z.sig";

// One scratch setting: an old application folder trusting key, a new
// version packed and signed, and a server offering both.
struct Scene {
    QString dir;
    UpdaterConfig config;
    KeyPair key = makeKeyPair();
    QByteArray archive;
    FakeUpdateServer server;

    explicit Scene(const char* hint, const QString& updatesSub = QStringLiteral("docs/TARVO/Updates"))
    {
        dir = TestPaths::freshDir(QString::fromLatin1(hint));
        config.appDir = dir + QStringLiteral("/app");
        config.updatesDir = dir + QLatin1Char('/') + updatesSub;
        config.server = server.base();
        makeOldAppFolder(config.appDir);
        writePublicKey(config.appDir, key);
        makeNewVersion(dir + QStringLiteral("/src"));
        setArchive(dir + QStringLiteral("/src"));
    }

    // Packs folder, signs it with the scene's key and offers both.
    void setArchive(const QString& folder, const QStringList& extra = {})
    {
        const QString path = dir + QStringLiteral("/packed.7z");
        QFile::remove(path);
        EXPECT_TRUE(pack(folder, path, extra));
        archive = readFile(path);
        serve(archive, sign(archive, key));
    }

    void serve(const QByteArray& data, const QByteArray& signature)
    {
        server.setAnswer(QLatin1String(kArchivePath), {200, data, -1});
        server.setAnswer(QLatin1String(kSignaturePath), {200, signature, -1});
    }

    // A 7-Zip in the application folder, running body for "x" and the real
    // 7z for everything else.
    void fakeSevenZip(const QByteArray& extractBody)
    {
        writeScript(config.appDir + QStringLiteral("/7-Zip/7z"),
                    "if [ \"$1\" != x ]; then exec 7z \"$@\"; fi\n"
                    "for a; do case \"$a\" in -o*) out=${a#-o};; esac; done\n" +
                        extractBody);
    }
};

// Waits (bounded) until the updater has finished or failed.
bool settle(TarvoUpdater& u)
{
    return QTest::qWaitFor([&] {
        return u.phase() == TarvoUpdater::Phase::Idle || u.phase() == TarvoUpdater::Phase::Done;
    }, 30000);
}

}  // namespace

TEST(TarvoUpdater, InstallsAVerifiedUpdateAndStartsTheProgram)
{
    Scene s("flow_ok");
    // What an updater killed on the way left: an unpacking folder and a new
    // copy beside its target.
    writeFile(s.config.updatesDir + QStringLiteral("/staging-aB3xYz/Tarvo"), "half");
    writeFile(s.config.appDir + QStringLiteral("/keep.txt.tarvo-new"), "half");
    TarvoUpdater u(QStringLiteral("1.2.3"), s.config);
    QSignalSpy finished(&u, &TarvoUpdater::updateFinished);
    ASSERT_TRUE(settle(u));
    ASSERT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    EXPECT_EQ(u.versionLabelText(), QStringLiteral("TARVO 2 Version:1.2.3"));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_TRUE(finished.at(0).at(0).toBool());

    const QString app = s.config.appDir;
    EXPECT_EQ(readFile(app + QStringLiteral("/data/changed.txt")), QByteArray("new"));
    EXPECT_EQ(readFile(app + QStringLiteral("/newdir/f.txt")), QByteArray("fresh"));
    EXPECT_EQ(readFile(app + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("/keep.txt.tarvo-new")));
    // The archive and the staging folders are gone.
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
    // The new program was started, once.
    const QString marker = app + QStringLiteral("/marker");
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(marker); }, 20000));
    EXPECT_EQ(readFile(marker), QByteArray("started\n"));
}

TEST(TarvoUpdater, EveryFailureLeavesTheFolderAndStartsNothing)
{
    struct Case {
        const char* name;
        std::function<void(Scene&)> setup;
        const char* status;  // a part of the status text
    };
    const Case cases[] = {
        {"signature by another key",
         [](Scene& s) { s.serve(s.archive, sign(s.archive, makeKeyPair())); },
         "signature does not match"},
        {"missing signature",
         [](Scene& s) { s.server.setAnswer(QLatin1String(kSignaturePath), {404, "no", -1}); },
         "signature could not be downloaded"},
        {"one byte of the archive changed",
         [](Scene& s) {
             QByteArray changed = s.archive;
             changed[changed.size() / 2] = static_cast<char>(changed[changed.size() / 2] ^ 1);
             s.serve(changed, sign(s.archive, s.key));
         },
         "signature does not match"},
        {"one byte changed beyond the signature check's first read chunk",
         [](Scene& s) {
             QByteArray noise(static_cast<int>(ArchiveSignature::kReadChunkBytes * 3 / 2), '\0');
             QRandomGenerator(5).fillRange(reinterpret_cast<quint32*>(noise.data()),
                                           noise.size() / 4);
             writeFile(s.dir + QStringLiteral("/src/big.bin"), noise);
             s.setArchive(s.dir + QStringLiteral("/src"));
             ASSERT_GT(s.archive.size(), ArchiveSignature::kReadChunkBytes + 100);
             QByteArray changed = s.archive;
             const int at = static_cast<int>(ArchiveSignature::kReadChunkBytes + 100);
             changed[at] = static_cast<char>(changed[at] ^ 1);
             s.serve(changed, sign(s.archive, s.key));
         },
         "signature does not match"},
        {"missing public key",
         [](Scene& s) { QFile::remove(s.config.appDir + QStringLiteral("/update-key.pub")); },
         "update-key.pub\" is missing"},
        {"archive not found",
         [](Scene& s) { s.server.setAnswer(QLatin1String(kArchivePath), {404, "gone", -1}); },
         "answered 404"},
        {"connection cut after some bytes",
         [](Scene& s) {
             s.server.setAnswer(QLatin1String(kArchivePath),
                                {200, s.archive, static_cast<int>(s.archive.size() / 2)});
         },
         "download failed"},
        {"7z writes part of the files and exits 2",
         [](Scene& s) { s.fakeSevenZip("echo partial > \"$out/Tarvo\"\nexit 2\n"); },
         "exit code 2"},
        {"archive holding an absolute path",
         [](Scene& s) {
             writeFile(s.dir + QStringLiteral("/abs.txt"), "x");
             s.setArchive(s.dir + QStringLiteral("/src"),
                          {QStringLiteral("-spf"), s.dir + QStringLiteral("/abs.txt")});
         },
         "absolute path"},
        {"archive holding a link",
         [](Scene& s) {
             QFile::link(QStringLiteral("/etc/hostname"), s.dir + QStringLiteral("/src/link"));
             s.setArchive(s.dir + QStringLiteral("/src"));
         },
         "link"},
    };
    for (const Case& c : cases) {
        Scene s("flow_fail");
        c.setup(s);
        const auto before = snapshot(s.config.appDir);

        const TerminalCapture terminal;
        TarvoUpdater u(QStringLiteral("1.2.3"), s.config);
        ASSERT_TRUE(settle(u)) << c.name;
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle) << c.name;
        EXPECT_TRUE(u.statusText().contains(QLatin1String(c.status)))
            << c.name << ": " << u.statusText().toStdString();
        // The window says it; the terminal does not.
        EXPECT_FALSE(terminal.text().contains(QLatin1String(c.status)))
            << c.name << ": " << terminal.text().toStdString();
        EXPECT_EQ(u.buttonText(), QStringLiteral("start")) << c.name;
        EXPECT_TRUE(u.isIdle()) << c.name;
        EXPECT_EQ(snapshot(s.config.appDir), before) << c.name;
        // Neither the archive nor anything unpacked is left.
        EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty()) << c.name;
    }
}

TEST(TarvoUpdater, StartTriesAgainAfterAFailure)
{
    Scene s("flow_retry");
    const QByteArray archive = s.archive;
    s.server.setAnswer(QLatin1String(kArchivePath), {503, "busy", -1});
    TarvoUpdater u(QString(), s.config);
    ASSERT_TRUE(settle(u));
    EXPECT_TRUE(u.statusText().contains(QLatin1String("503")));
    EXPECT_EQ(u.versionLabelText(), QStringLiteral("TARVO 2 Version:"));

    s.server.setAnswer(QLatin1String(kArchivePath), {200, archive, -1});
    u.run();
    EXPECT_EQ(u.buttonText(), QStringLiteral("stop"));
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
}

TEST(TarvoUpdater, StopThenStartDownloadsAnew)
{
    Scene s("flow_stop");
    // Large enough that half of it passes the file's write buffer.
    QByteArray noise(200000, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(s.dir + QStringLiteral("/src/big.bin"), noise);
    s.setArchive(s.dir + QStringLiteral("/src"));
    const QByteArray archive = s.archive;
    FakeUpdateServer::Answer stalled{200, archive, static_cast<int>(archive.size() / 2)};
    stalled.stall = true;
    s.server.setAnswer(QLatin1String(kArchivePath), stalled);
    TarvoUpdater u(QString(), s.config);
    QSignalSpy finished(&u, &TarvoUpdater::updateFinished);
    const QString partial = s.config.archivePath();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partial).size() > 0; }, 20000));
    EXPECT_EQ(u.buttonText(), QStringLiteral("stop"));

    u.run();  // stop
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.buttonText(), QStringLiteral("start"));
    EXPECT_TRUE(u.statusText().contains(QLatin1String("stopped")));
    EXPECT_EQ(finished.size(), 1);

    s.server.setAnswer(QLatin1String(kArchivePath), {200, archive, -1});
    u.run();  // start again: the whole archive, written anew
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
}

TEST(TarvoUpdater, ArchivePathWithBlanksReachesSevenZipAsOneArgument)
{
    Scene s("flow_blanks", QStringLiteral("My Documents/TARVO/Up dates"));
    const QString argsFile = s.dir + QStringLiteral("/args.txt");
    s.fakeSevenZip("for a; do printf '%s\\n' \"$a\" >> '" + QFile::encodeName(argsFile) +
                   "'; done\nexit 2\n");
    TarvoUpdater u(QString(), s.config);
    ASSERT_TRUE(settle(u));
    const QList<QByteArray> args = readFile(argsFile).split('\n');
    ASSERT_GE(args.size(), 4);
    EXPECT_EQ(args[0], QByteArray("x"));
    EXPECT_EQ(args[1], QByteArray("-y"));
    EXPECT_EQ(args[2], QFile::encodeName(s.config.archivePath()));
    EXPECT_TRUE(args[3].startsWith("-o" + QFile::encodeName(s.config.updatesDir + "/staging-")));
}

TEST(TarvoUpdater, ClosingWhileSevenZipRunsLeavesTheFolder)
{
    Scene s("flow_close");
    s.fakeSevenZip("echo partial > \"$out/Tarvo\"\nexec sleep 30\n");
    const auto before = snapshot(s.config.appDir);
    TarvoUpdater u(QString(), s.config);
    u.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return u.phase() == TarvoUpdater::Phase::Unpacking; },
                                30000));
    u.close();
    EXPECT_EQ(snapshot(s.config.appDir), before);
    // Only the downloaded archive stays; the staging folder is gone.
    const auto left = snapshot(s.config.updatesDir);
    EXPECT_EQ(left.keys(), QStringList{QStringLiteral("tarvo2_updater.7z")});
}

TEST(TarvoUpdater, ClosingDuringTheDownloadAbortsItAndLeavesNoArchive)
{
    Scene s("flow_close_download");
    // Large enough that the first half passes the file's write buffer.
    QByteArray noise(200000, '\0');
    QRandomGenerator(3).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    writeFile(s.dir + QStringLiteral("/src/big.bin"), noise);
    s.setArchive(s.dir + QStringLiteral("/src"));
    FakeUpdateServer::Answer stalled{200, s.archive, static_cast<int>(s.archive.size() / 2)};
    stalled.stall = true;
    s.server.setAnswer(QLatin1String(kArchivePath), stalled);
    const auto before = snapshot(s.config.appDir);

    TarvoUpdater u(QString(), s.config);
    u.show();
    const QString partial = s.config.archivePath();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(partial).size() > 0; }, 20000));
    ASSERT_EQ(s.server.openConnections(), 1);

    u.close();
    EXPECT_FALSE(QFile::exists(partial));
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
    EXPECT_EQ(snapshot(s.config.appDir), before);
    // The connection is given up, not left hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.server.openConnections() == 0; }, 20000));
}

// The archive goes missing after its download, before the signature check.
TEST(TarvoUpdater, AnArchiveGoneBeforeTheCheckIsReportedAsUnreadable)
{
    Scene s("flow_unreadable");
    FakeUpdateServer::Answer held{200, sign(s.archive, s.key), 0};
    held.stall = true;
    s.server.setAnswer(QLatin1String(kSignaturePath), held);
    const auto before = snapshot(s.config.appDir);

    TarvoUpdater u(QString(), s.config);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.server.stalledAnswers() == 1; }, 30000));
    ASSERT_EQ(u.phase(), TarvoUpdater::Phase::FetchingSignature);
    ASSERT_TRUE(QFile::remove(s.config.archivePath()));
    s.server.release();
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle);
    EXPECT_TRUE(u.statusText().contains(QLatin1String("cannot be read")))
        << u.statusText().toStdString();
    EXPECT_FALSE(u.statusText().contains(QLatin1String("does not match")));
    EXPECT_EQ(snapshot(s.config.appDir), before);
}

TEST(TarvoUpdater, CornerClickClosesAndOtherClicksDrag)
{
    Scene s("flow_mouse");
    QFile::remove(s.config.appDir + QStringLiteral("/update-key.pub"));  // nothing downloads
    TarvoUpdater u(QString(), s.config);
    u.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&u));
    EXPECT_EQ(u.size(), QSize(600, 200));

    QTest::mousePress(&u, Qt::LeftButton, Qt::NoModifier, QPoint(520, 100));
    EXPECT_TRUE(u.isDragging());
    EXPECT_TRUE(u.isVisible());
    const QPoint start = u.pos();
    QMouseEvent move(QEvent::MouseMove, QPoint(530, 120), u.mapToGlobal(QPoint(530, 120)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&u, &move);
    EXPECT_EQ(u.pos(), start + QPoint(10, 20));
    QTest::mouseRelease(&u, Qt::LeftButton, Qt::NoModifier, QPoint(530, 120));
    EXPECT_FALSE(u.isDragging());

    QTest::mouseClick(&u, Qt::LeftButton, Qt::NoModifier, QPoint(520, 10));
    EXPECT_FALSE(u.isVisible());
}

#ifdef TARVO_UPDATE_SIGN_EXE

namespace {

// An update whose "data/changed.txt" says tag, packed and signed by the
// publisher's tool as version.
struct Published {
    QByteArray archive;
    QByteArray signature;
};

Published publish(Scene& s, const QString& tag, const QString& version)
{
    const QString folder = s.dir + QStringLiteral("/pub-") + tag;
    makeNewVersion(folder);
    writeFile(folder + QStringLiteral("/data/changed.txt"), tag.toUtf8());
    const QString path = s.dir + QStringLiteral("/") + tag + QStringLiteral(".7z");
    EXPECT_TRUE(pack(folder, path));
    Published p{readFile(path), signWithTool(path, s.key, version)};
    EXPECT_FALSE(p.signature.isEmpty()) << tag.toStdString();
    return p;
}

// Runs one updater against what the scene's server offers.
QString runOnce(Scene& s, TarvoUpdater::Phase expected)
{
    TarvoUpdater u(QString(), s.config);
    EXPECT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), expected) << u.statusText().toStdString();
    return u.statusText();
}

}  // namespace

// Over a folder at version 2 only a newer signed version goes in: an older
// one, the installed one again, and a version text moved from another
// archive's signature are refused with the folder untouched.
TEST(TarvoUpdater, InstallsOnlyANewerSignedVersion)
{
    Scene s("flow_version");
    const QString app = s.config.appDir;
    const QString record = app + QStringLiteral("/tarvo-installed.version");
    const Published v1 = publish(s, QStringLiteral("v1"), QStringLiteral("1.0"));
    const Published v2 = publish(s, QStringLiteral("v2"), QStringLiteral("2.0"));
    const Published v3 = publish(s, QStringLiteral("v3"), QStringLiteral("3.0"));
    const Published v10 = publish(s, QStringLiteral("v10"), QStringLiteral("10.0"));

    // A folder that was never updated takes the first update and records it.
    ASSERT_FALSE(QFile::exists(record));
    s.serve(v2.archive, v2.signature);
    runOnce(s, TarvoUpdater::Phase::Done);
    ASSERT_EQ(readFile(app + QStringLiteral("/data/changed.txt")), QByteArray("v2"));
    ASSERT_EQ(readFile(record), QByteArray("2.0\n"));
    // The folder without the mark of the started program, which may come
    // late.
    const auto atVersion2 = [&] {
        auto snap = snapshot(app);
        snap.remove(QStringLiteral("marker"));
        return snap;
    };
    const auto before = atVersion2();

    QByteArray swapped = v1.signature;
    swapped.replace("version 1.0\n", "version 3.0\n");
    ASSERT_NE(swapped, v1.signature);
    const QByteArray v3Line = v3.signature.left(v3.signature.indexOf('\n') + 1);
    ASSERT_TRUE(swapped.startsWith(v3Line));
    struct Case {
        const char* name;
        Published offer;
        const char* status;
    };
    // The form signed before versions were: the bare 64 bytes.
    const QByteArray bare = QByteArray::fromHex(v2.signature.mid(v2.signature.indexOf("signature ") + 10).trimmed());
    ASSERT_EQ(bare.size(), 64);
    const Case cases[] = {
        {"older version", v1, "version 1.0, not newer than the installed version 2.0"},
        {"the installed version again", v2, "version 2.0, not newer than the installed version 2.0"},
        {"version 3's text on version 1's signature", {v1.archive, swapped}, "does not match"},
        {"version 3's signature on version 1's archive", {v1.archive, v3.signature},
         "does not match"},
        {"a bare signature without a version", {v2.archive, bare}, "carries no version"},
    };
    for (const Case& c : cases) {
        s.serve(c.offer.archive, c.offer.signature);
        const QString status = runOnce(s, TarvoUpdater::Phase::Idle);
        EXPECT_TRUE(status.contains(QLatin1String(c.status))) << c.name << ": "
                                                               << status.toStdString();
        EXPECT_EQ(atVersion2(), before) << c.name;
        EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty()) << c.name;
    }

    // Versions compare by their numbers: 10.0 is newer than 2.0.
    s.serve(v10.archive, v10.signature);
    runOnce(s, TarvoUpdater::Phase::Done);
    EXPECT_EQ(readFile(app + QStringLiteral("/data/changed.txt")), QByteArray("v10"));
    EXPECT_EQ(readFile(record), QByteArray("10.0\n"));
}

#endif
