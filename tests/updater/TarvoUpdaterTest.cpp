// The updater's window driven in-process against a scripted server: every
// failure leaves the application folder as it was and starts nothing.

#include "FakeUpdateServer.h"
#include "OtherAccountsLock.h"
#include "UpdateFixture.h"
#include "support/NonRegularFiles.h"
#include "support/OtherAccount.h"
#include "support/ScriptedHttpServer.h"
#include "support/TerminalCapture.h"
#include "support/TestPaths.h"

#include "updater/ArchiveSignature.h"
#include "updater/FolderLock.h"
#include "updater/TarvoUpdater.h"
#include "updater/UpdateFolder.h"
#include "updater/UpdateVersion.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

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

    // Adds a file of size random bytes (which no packing makes smaller)
    // to the new version and offers it packed and signed anew.
    void addNoise(int size, quint32 seed)
    {
        QByteArray noise(size, '\0');
        QRandomGenerator(seed).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
        writeFile(dir + QStringLiteral("/src/big.bin"), noise);
        setArchive(dir + QStringLiteral("/src"));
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

// What the gzip command makes of data.
QByteArray gzip(const QByteArray& data)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-c"), QStringLiteral("-n")});
    p.write(data);
    p.closeWriteChannel();
    return p.waitForFinished(60000) && p.exitCode() == 0 ? p.readAllStandardOutput() : QByteArray();
}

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
    // The started program makes the file before it writes the line: wait
    // for the line.
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(marker) == "started\n"; }, 20000))
        << readFile(marker).constData();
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
             s.addNoise(static_cast<int>(ArchiveSignature::kReadChunkBytes * 3 / 2), 5);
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
        {"endless body",
         [](Scene& s) {
             s.config.maxArchiveBytes = 1 << 20;
             FakeUpdateServer::Answer endless;
             endless.endless = true;
             s.server.setAnswer(QLatin1String(kArchivePath), endless);
         },
         "larger than"},
        {"endless signature",
         [](Scene& s) {
             FakeUpdateServer::Answer endless;
             endless.endless = true;
             s.server.setAnswer(QLatin1String(kSignaturePath), endless);
         },
         "signature could not be downloaded"},
        {"length announced past the bound",
         [](Scene& s) {
             FakeUpdateServer::Answer announced{200, s.archive, -1};
             announced.announced = UpdaterConfig::kMaxArchiveBytes + 1;
             s.server.setAnswer(QLatin1String(kArchivePath), announced);
         },
         "larger than"},
        {"signed archive one byte past the bound",
         [](Scene& s) { s.config.maxArchiveBytes = s.archive.size() - 1; },
         "larger than"},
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
    s.addNoise(200000, 7);
    const QByteArray archive = s.archive;
    FakeUpdateServer::Answer stalled{200, archive, static_cast<int>(archive.size() / 2)};
    stalled.stall = true;
    s.server.setAnswer(QLatin1String(kArchivePath), stalled);
    TarvoUpdater u(QString(), s.config);
    QSignalSpy finished(&u, &TarvoUpdater::updateFinished);
    ASSERT_TRUE(QTest::qWaitFor([&] { return u.downloadedBytes() > 0; }, 20000));
    EXPECT_EQ(u.buttonText(), QStringLiteral("stop"));

    u.run();  // stop: at once, not when the server next sends or goes silent
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle);
    EXPECT_EQ(u.buttonText(), QStringLiteral("start"));
    EXPECT_EQ(u.statusText().toStdString(), "The download was stopped.");
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.server.openConnections() == 0; }, 20000));

    s.server.setAnswer(QLatin1String(kArchivePath), {200, archive, -1});
    // The new attempt counts from nothing: its bytes and its percentage end
    // at the archive's whole, never past it.
    qint64 countedAtTheCheck = -1;
    QStringList labelsAtTheCheck;
    QObject::connect(&u, &TarvoUpdater::archiveVerified, [&] {
        countedAtTheCheck = u.downloadedBytes();
        for (const QLabel* label : u.findChildren<QLabel*>())
            labelsAtTheCheck << label->text();
    });
    u.run();  // start again: the whole archive, written anew
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    EXPECT_EQ(finished.size(), 2);
    EXPECT_EQ(countedAtTheCheck, archive.size());
    EXPECT_TRUE(labelsAtTheCheck.contains(QStringLiteral("100%")))
        << labelsAtTheCheck.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
}

// An archive whose bytes cannot all be written (the disk full, here a file
// size limit past its first 64 KiB) is not taken for a broken download nor
// checked: the window says there is no room in the folder it could not
// write to, the connection is given up and nothing is left.
TEST(TarvoUpdater, AnArchiveThatCannotBeWrittenIsGivenUp)
{
    Scene s("flow_write_fails");
    s.addNoise(300000, 11);
    const auto before = snapshot(s.config.appDir);

    QString status;
    {
        // Only for the download: a write past the limit fails (EFBIG)
        // instead of raising SIGXFSZ.
        struct rlimit saved {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
        struct rlimit limited = saved;
        limited.rlim_cur = 64 * 1024;
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
        const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
        TarvoUpdater u(QString(), s.config);
        const bool settled = settle(u);
        status = u.statusText();
        ::setrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, oldHandler);
        ASSERT_TRUE(settled);
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle);
    }
    EXPECT_EQ(status.toStdString(),
              QStringLiteral("There is no room on the disk for the update in %1. Free some "
                             "space there, then try again.")
                  .arg(QDir::toNativeSeparators(s.config.updatesDir))
                  .toStdString());
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.server.openConnections() == 0; }, 20000));
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
    EXPECT_EQ(snapshot(s.config.appDir), before);
}

// 7-Zip reads the downloaded archive through the updater's own open file,
// never by a name in the update folder.
TEST(TarvoUpdater, SevenZipReadsTheOpenDownloadAndGetsPathsWithBlanksWhole)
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
    EXPECT_TRUE(args[2].startsWith("/proc/self/fd/")) << args[2].constData();
    EXPECT_TRUE(args[3].startsWith("-o" + QFile::encodeName(s.config.updatesDir + "/staging-")));
}

// Where a process's open files have no names (no /proc), 7-Zip reads a copy
// in a folder only this user can reach, checked again before it is read: a
// copy whose bytes differ from the checked download is not unpacked.
TEST(TarvoUpdater, WithoutProcSevenZipReadsACopyCheckedAgain)
{
    {
        Scene s("flow_no_proc");
        s.config.descriptorFolder = s.dir + QStringLiteral("/no-proc");
        const QString argsFile = s.dir + QStringLiteral("/args.txt");
        writeScript(s.config.appDir + QStringLiteral("/7-Zip/7z"),
                    "printf '%s\\n' \"$@\" >> '" + QFile::encodeName(argsFile) + "'\nexec 7z \"$@\"\n");
        QString copied;
        TarvoUpdater u(QString(), s.config);
        QObject::connect(&u, &TarvoUpdater::archiveCopied, [&](const QString& path) {
            copied = path;
            EXPECT_EQ(readFile(path), s.archive);
            // Its folder is this user's only.
            struct stat folder {};
            ASSERT_EQ(::stat(QFile::encodeName(path.section(QLatin1Char('/'), 0, -2)).constData(),
                             &folder),
                      0);
            EXPECT_EQ(folder.st_mode & 0777, 0700u);
            EXPECT_EQ(folder.st_uid, ::geteuid());
        });
        ASSERT_TRUE(settle(u));
        ASSERT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
        EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
        ASSERT_FALSE(copied.isEmpty());
        EXPECT_TRUE(copied.startsWith(s.config.updatesDir + QStringLiteral("/staging-")))
            << copied.toStdString();
        // Both the listing and the unpacking read the copy.
        const QByteArray args = readFile(argsFile);
        EXPECT_EQ(args.count(QFile::encodeName(copied) + '\n'), 2) << args.constData();
        EXPECT_FALSE(args.contains("/proc/")) << args.constData();
        EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
    }
    Scene s("flow_no_proc_changed");
    s.config.descriptorFolder = s.dir + QStringLiteral("/no-proc");
    const auto before = snapshot(s.config.appDir);
    TarvoUpdater u(QString(), s.config);
    QObject::connect(&u, &TarvoUpdater::archiveCopied, [&](const QString& path) {
        QFile copy(path);
        ASSERT_TRUE(copy.open(QIODevice::ReadWrite));
        copy.seek(copy.size() / 2);
        const char byte = copy.peek(1).at(0);
        copy.write(QByteArray(1, static_cast<char>(byte ^ 1)));
    });
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle);
    EXPECT_TRUE(u.statusText().contains(QLatin1String("differs from the checked download")))
        << u.statusText().toStdString();
    EXPECT_EQ(snapshot(s.config.appDir), before);
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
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
    // The staging folder is gone; the archive never had a name there.
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
}

TEST(TarvoUpdater, ClosingDuringTheDownloadAbortsItAndLeavesNoArchive)
{
    Scene s("flow_close_download");
    // Large enough that the first half passes the file's write buffer.
    s.addNoise(200000, 3);
    FakeUpdateServer::Answer stalled{200, s.archive, static_cast<int>(s.archive.size() / 2)};
    stalled.stall = true;
    s.server.setAnswer(QLatin1String(kArchivePath), stalled);
    const auto before = snapshot(s.config.appDir);

    TarvoUpdater u(QString(), s.config);
    u.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return u.downloadedBytes() > 0; }, 20000));
    ASSERT_EQ(s.server.openConnections(), 1);

    u.close();
    EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
    EXPECT_EQ(snapshot(s.config.appDir), before);
    // The connection is given up, not left hanging.
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.server.openConnections() == 0; }, 20000));
}

// Between the signature check and 7-Zip, a second updater of the same user
// (for another program folder, from a hostile server) starts with the same
// update folder, and a writer puts unsigned bytes under the archive's name
// and over every file in that folder: the bytes checked are the bytes
// installed, and the second updater does nothing but say so.
TEST(TarvoUpdater, NoOtherWriterGetsItsBytesInstalledAfterTheCheck)
{
    Scene s("flow_race");
    const QString evilSource = s.dir + QStringLiteral("/evil");
    makeNewVersion(evilSource);
    writeFile(evilSource + QStringLiteral("/data/changed.txt"), "unsigned");
    ASSERT_TRUE(pack(evilSource, s.dir + QStringLiteral("/evil.7z")));
    const QByteArray evil = readFile(s.dir + QStringLiteral("/evil.7z"));
    FakeUpdateServer hostile;
    hostile.setAnswer(QLatin1String(kArchivePath), {200, evil, -1});
    hostile.setAnswer(QLatin1String(kSignaturePath), {200, sign(evil, makeKeyPair()), -1});

    UpdaterConfig other = s.config;
    other.appDir = s.dir + QStringLiteral("/other-app");
    other.server = hostile.base();
    makeOldAppFolder(other.appDir);
    writePublicKey(other.appDir, s.key);
    const auto otherBefore = snapshot(other.appDir);

    TarvoUpdater u(QString(), s.config);
    int checks = 0;
    QString secondStatus;
    QObject::connect(&u, &TarvoUpdater::archiveVerified, [&] {
        ++checks;
        TarvoUpdater second(QString(), other);
        secondStatus = second.statusText();
        const QString shared = s.config.updatesDir + QLatin1Char('/') + UpdateFolder::archiveName();
        writeFile(shared, evil);
        QDirIterator it(s.config.updatesDir, QDir::Files | QDir::Hidden,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            writeFile(it.next(), evil);
    });
    ASSERT_TRUE(settle(u));
    ASSERT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    EXPECT_EQ(checks, 1);
    EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
    EXPECT_TRUE(secondStatus.contains(QLatin1String("already running")))
        << secondStatus.toStdString();
    EXPECT_EQ(snapshot(other.appDir), otherBefore);
}

// A second updater for an update folder in use says so and does nothing;
// once the first is done, its "start" runs the update.
TEST(TarvoUpdater, ASecondUpdaterForTheSameFolderWaitsForTheFirst)
{
    Scene s("flow_second");
    FakeUpdateServer::Answer held{200, sign(s.archive, s.key), 0};
    held.stall = true;
    s.server.setAnswer(QLatin1String(kSignaturePath), held);
    UpdaterConfig other = s.config;
    other.appDir = s.dir + QStringLiteral("/other-app");
    makeOldAppFolder(other.appDir);
    writePublicKey(other.appDir, s.key);
    const auto otherBefore = snapshot(other.appDir);

    TarvoUpdater first(QString(), s.config);
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.server.stalledAnswers() == 1; }, 30000));
    TarvoUpdater second(QString(), other);
    EXPECT_EQ(second.phase(), TarvoUpdater::Phase::Idle);
    EXPECT_TRUE(second.statusText().contains(QLatin1String("already running")))
        << second.statusText().toStdString();
    EXPECT_EQ(second.buttonText(), QStringLiteral("start"));
    EXPECT_EQ(snapshot(other.appDir), otherBefore);

    s.server.release();
    ASSERT_TRUE(settle(first));
    ASSERT_EQ(first.phase(), TarvoUpdater::Phase::Done) << first.statusText().toStdString();
    s.server.setAnswer(QLatin1String(kSignaturePath), {200, sign(s.archive, s.key), -1});
    second.run();
    ASSERT_TRUE(settle(second));
    EXPECT_EQ(second.phase(), TarvoUpdater::Phase::Done) << second.statusText().toStdString();
    EXPECT_EQ(readFile(other.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
}

// The update server over https: a certificate trusted for the server's
// address gets the update installed; one refused (signed by nobody, made
// for another name, out of date) fails the download before any request
// goes out, told in the program's words with the system's detail after
// them, and nothing is kept.
TEST(TarvoUpdater, OverHttpsOnlyATrustedCertificateIsTaken)
{
    ScriptedHttpServer::trustTestAuthority();
    const QString refused = QStringLiteral("The download failed: the server's certificate was refused");
    const struct {
        const char* name;
        const char* certificate;
        const char* key;
        bool trusted;
    } cases[] = {
        {"trusted", "localhost.pem", "localhost.key", true},
        {"signed by nobody", "self-signed.pem", "self-signed.key", false},
        {"for another name", "other-host.pem", "other-host.key", false},
        {"out of date", "expired.pem", "expired.key", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s("flow_tls");
        ScriptedHttpServer tls;
        ASSERT_TRUE(tls.serveTls(TestPaths::data(QStringLiteral("tls/") + c.certificate),
                                 TestPaths::data(QStringLiteral("tls/") + c.key)));
        const QByteArray archive = s.archive;
        const QByteArray signature = sign(s.archive, s.key);
        tls.setHandler([&](const RecordedRequest& r) {
            if (r.target == kArchivePath)
                return ScriptedReply::text(archive);
            if (r.target == kSignaturePath)
                return ScriptedReply::text(signature);
            return ScriptedReply::text("not found", 404);
        });
        s.config.server = tls.base();
        ASSERT_TRUE(s.config.server.startsWith(QLatin1String("https://")));
        const auto before = snapshot(s.config.appDir);

        TarvoUpdater u(QString(), s.config);
        ASSERT_TRUE(settle(u));
        const QString status = u.statusText();
        if (c.trusted) {
            EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << status.toStdString();
            EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")),
                      QByteArray("new"));
            EXPECT_EQ(tls.requests().size(), 2);
            continue;
        }
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle);
        // The program's words first; the system's detail, in brackets, after.
        const QString detailOpens = refused + QLatin1String(" (");
        const QString detailCloses = QLatin1String(").");
        EXPECT_TRUE(status.startsWith(detailOpens)) << status.toStdString();
        EXPECT_TRUE(status.endsWith(detailCloses)) << status.toStdString();
        EXPECT_GT(status.size(), detailOpens.size() + detailCloses.size()) << status.toStdString();
        EXPECT_TRUE(tls.requests().isEmpty());
        EXPECT_EQ(u.downloadedBytes(), 0);
        EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
        EXPECT_EQ(snapshot(s.config.appDir), before);
    }
}

// The requests ask for the bytes as they are. A reply that comes encoded
// all the same, compressed (an endless stream of compressed zeros among
// them) or in an encoding nobody knows, as its content or in its transfer,
// is refused before a byte of it is kept, whatever the encoded bytes would
// have been, and the user is told which coding came; "identity" is the
// bytes as they are.
TEST(TarvoUpdater, AnEncodedReplyIsRefusedWithNothingKept)
{
    struct Case {
        const char* name;
        const char* path;
        QByteArray encoding;
        std::function<QByteArray(const Scene&)> body;  // none: endless
        const char* status;
        QByteArray transferCoding;  // sent as Transfer-Encoding, when any
    };
    const auto signature = [](const Scene& s) { return sign(s.archive, s.key); };
    const Case cases[] = {
        {"gzip", kArchivePath, "gzip", [](const Scene& s) { return gzip(s.archive); },
         "The download failed: the server sent it encoded (gzip)."},
        {"deflate", kArchivePath, "deflate",
         [](const Scene& s) { return qCompress(s.archive).mid(4); },
         "The download failed: the server sent it encoded (deflate)."},
        {"unknown", kArchivePath, "x-tarvo", [](const Scene& s) { return s.archive; },
         "The download failed: the server sent it encoded (x-tarvo)."},
        {"endless gzip", kArchivePath, "GZIP", {},
         "The download failed: the server sent it encoded (GZIP)."},
        {"gzip signature", kSignaturePath, "gzip",
         [&](const Scene& s) { return gzip(signature(s)); },
         "signature could not be downloaded: the server sent it encoded (gzip)."},
        {"gzip transfer coding", kArchivePath, {}, [](const Scene& s) { return gzip(s.archive); },
         "The download failed: the server sent it encoded (gzip, chunked).", "gzip, chunked"},
        {"unknown transfer coding", kArchivePath, {}, [](const Scene& s) { return s.archive; },
         "The download failed: the server sent it encoded (x-tarvo).", "x-tarvo"},
        {"transfer coding of the signature", kSignaturePath, {},
         [&](const Scene& s) { return gzip(signature(s)); },
         "signature could not be downloaded: the server sent it encoded (gzip).", "gzip"},
    };
    for (const Case& c : cases) {
        Scene s("flow_encoded");
        FakeUpdateServer::Answer encoded;
        if (c.body)
            encoded.body = c.body(s);
        else
            encoded.endless = true;
        encoded.contentEncoding = c.encoding;
        encoded.transferEncoding = c.transferCoding;
        // Framed as the last coding says: in chunks, or to the close.
        if (!c.transferCoding.isEmpty())
            encoded.framing = c.transferCoding.endsWith("chunked")
                                  ? FakeUpdateServer::Framing::Chunked
                                  : FakeUpdateServer::Framing::Close;
        s.server.setAnswer(QLatin1String(c.path), encoded);
        const auto before = snapshot(s.config.appDir);

        TarvoUpdater u(QString(), s.config);
        ASSERT_TRUE(settle(u)) << c.name;
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle) << c.name;
        EXPECT_TRUE(u.statusText().contains(QLatin1String(c.status)))
            << c.name << ": " << u.statusText().toStdString();
        if (QLatin1String(c.path) == QLatin1String(kArchivePath))
            EXPECT_EQ(u.downloadedBytes(), 0) << c.name;
        EXPECT_TRUE(QTest::qWaitFor([&] { return s.server.openConnections() == 0; }, 20000))
            << c.name;
        EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty()) << c.name;
        EXPECT_EQ(snapshot(s.config.appDir), before) << c.name;
        ASSERT_FALSE(s.server.requests().isEmpty()) << c.name;
        for (const QByteArray& head : s.server.requests())
            EXPECT_TRUE(head.toLower().contains("\r\naccept-encoding: identity\r\n")
                        || head.toLower().endsWith("\r\naccept-encoding: identity"))
                << c.name << ": " << head.constData();
    }

    Scene s("flow_identity");
    FakeUpdateServer::Answer plain{200, s.archive, -1};
    plain.contentEncoding = "identity";
    s.server.setAnswer(QLatin1String(kArchivePath), plain);
    TarvoUpdater u(QString(), s.config);
    ASSERT_TRUE(settle(u));
    EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
}

// The archive and its signature are taken only from a whole reply with
// status 200. Each reply below carries the genuine, correctly signed file,
// so whatever takes one of them for the file installs it: another status
// (an error page, a redirect, a part), a body framed by nothing but the
// connection's close, or one cut short of its announced length. A reply
// other than 200 writes none of its bytes into the archive.
TEST(TarvoUpdater, OnlyAWhole200ReplyIsTakenAsTheFile)
{
    using Framing = FakeUpdateServer::Framing;
    struct Case {
        const char* name;
        int status;
        Framing framing;
        qint64 extraAnnounced;  // announced beyond the body, which is then cut
        const char* reason;
    };
    const Case cases[] = {
        {"partial content", 206, Framing::Length, 0, "the server answered 206"},
        {"moved", 301, Framing::Length, 0, "the server answered 301"},
        {"found elsewhere", 302, Framing::Length, 0, "the server answered 302"},
        {"not found", 404, Framing::Length, 0, "the server answered 404"},
        {"server error in chunks", 500, Framing::Chunked, 0, "the server answered 500"},
        {"framed by the close", 200, Framing::Close, 0, "the connection was cut"},
        {"chunks ending in no last chunk", 200, Framing::BrokenChunks, 0,
         "the server's answer could not be read"},
        {"one byte short of its length", 200, Framing::Length, 1, "the connection was cut"},
    };
    for (const Case& c : cases) {
        for (const char* path : {kArchivePath, kSignaturePath}) {
            const bool isArchive = QByteArray(path) == kArchivePath;
            const std::string name = std::string(c.name) + (isArchive ? ", archive" : ", signature");
            Scene s("flow_reply");
            FakeUpdateServer::Answer answer;
            answer.status = c.status;
            answer.body = isArchive ? s.archive : sign(s.archive, s.key);
            answer.framing = c.framing;
            if (c.extraAnnounced > 0)
                answer.announced = answer.body.size() + c.extraAnnounced;
            s.server.setAnswer(QLatin1String(path), answer);
            const auto before = snapshot(s.config.appDir);

            TarvoUpdater u(QString(), s.config);
            ASSERT_TRUE(settle(u)) << name;
            EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle) << name;
            const QString expected =
                (isArchive ? QStringLiteral("The download failed: %1.")
                           : QStringLiteral("The update's signature could not be downloaded: %1."))
                    .arg(QLatin1String(c.reason));
            EXPECT_EQ(u.statusText().toStdString(), expected.toStdString()) << name;
            if (isArchive && c.status != 200)
                EXPECT_EQ(u.downloadedBytes(), 0) << name;
            EXPECT_EQ(snapshot(s.config.appDir), before) << name;
            EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty()) << name;
        }
    }
}

// An install into the application folder left unfinished is put right
// before anything is downloaded; while that cannot be done (its lock is
// held by another updater, or a lock file is not to be trusted there or in
// the update folder) nothing is fetched or touched, and the window says
// why. Once the lock is free, "start" runs the update.
TEST(TarvoUpdater, ALockItCannotTakeStopsItBeforeTheDownload)
{
    const auto plant = [](const QString& folder) {
        writeFile(FolderLock::fileIn(folder), "planted");
        QFile::setPermissions(FolderLock::fileIn(folder),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    };
    struct Case {
        const char* name;
        std::function<std::unique_ptr<FolderLock>(Scene&)> block;
        std::function<QString(const Scene&)> status;
    };
    const Case cases[] = {
        {"another updater installing",
         [](Scene& s) { return std::make_unique<FolderLock>(s.config.appDir); },
         [](const Scene&) { return QStringLiteral("Another update is already running"); }},
        {"a planted lock file in the application folder",
         [&](Scene& s) {
             plant(s.config.appDir);
             return std::unique_ptr<FolderLock>();
         },
         [](const Scene& s) { return FolderLock::refusal(FolderLock::State::Untrusted, s.config.appDir); }},
        {"a planted lock file in the update folder",
         [&](Scene& s) {
             QDir().mkpath(s.config.updatesDir);
             plant(s.config.updatesDir);
             return std::unique_ptr<FolderLock>();
         },
         [](const Scene& s) { return FolderLock::refusal(FolderLock::State::Untrusted, s.config.updatesDir); }},
    };
    for (const Case& c : cases) {
        Scene s("flow_lock");
        writeFile(s.config.appDir + QStringLiteral("/data/changed.txt.tarvo-new"), "half");
        std::unique_ptr<FolderLock> held = c.block(s);
        const auto before = snapshot(s.config.appDir);

        TarvoUpdater u(QString(), s.config);
        ASSERT_TRUE(settle(u)) << c.name;
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle) << c.name;
        EXPECT_TRUE(u.statusText().contains(c.status(s)))
            << c.name << ": " << u.statusText().toStdString();
        EXPECT_EQ(u.buttonText(), QStringLiteral("start")) << c.name;
        EXPECT_TRUE(s.server.requests().isEmpty()) << c.name;
        EXPECT_EQ(snapshot(s.config.appDir), before) << c.name;

        held.reset();
        QFile::remove(FolderLock::fileIn(s.config.appDir));
        QFile::remove(FolderLock::fileIn(s.config.updatesDir));
        u.run();
        ASSERT_TRUE(settle(u)) << c.name;
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << c.name << ": " << u.statusText().toStdString();
        EXPECT_FALSE(QFile::exists(s.config.appDir + QStringLiteral("/data/changed.txt.tarvo-new")))
            << c.name;
    }
}

// An endless body is cut at the bound, whatever its framing (to the close,
// in chunks, one chunk without end), and so is an endless signature; an
// archive of exactly the bound is taken, by its length or in chunks.
TEST(TarvoUpdater, TheDownloadStopsAtItsBound)
{
    using Framing = FakeUpdateServer::Framing;
    for (const Framing framing : {Framing::Length, Framing::Chunked, Framing::OneChunk}) {
        for (const char* path : {kArchivePath, kSignaturePath}) {
            SCOPED_TRACE(std::string(path) + " framed " + std::to_string(int(framing)));
            Scene s("flow_bound");
            s.config.maxArchiveBytes = 1 << 20;
            if (QByteArray(path) == kSignaturePath)
                s.serve(s.archive, sign(s.archive, s.key));
            FakeUpdateServer::Answer endless;
            endless.endless = true;
            endless.framing = framing;
            s.server.setAnswer(QLatin1String(path), endless);
            const auto before = snapshot(s.config.appDir);
            TarvoUpdater u(QString(), s.config);
            ASSERT_TRUE(settle(u));
            EXPECT_NE(u.phase(), TarvoUpdater::Phase::Done);
            if (QByteArray(path) == kArchivePath) {
                // The bound, not what came before it was cut.
                const QString bound = QLocale().formattedDataSize(
                    s.config.maxArchiveBytes, 1, QLocale::DataSizeTraditionalFormat);
                EXPECT_EQ(u.statusText().toStdString(),
                          QStringLiteral("The update is larger than %1; its download was "
                                         "stopped and removed.")
                              .arg(bound)
                              .toStdString());
                EXPECT_LE(u.downloadedBytes(), s.config.maxArchiveBytes);
                EXPECT_GT(s.server.endlessBytesSent(), s.config.maxArchiveBytes);
            } else {
                EXPECT_TRUE(u.statusText().contains(QLatin1String("signature")))
                    << u.statusText().toStdString();
            }
            // The connection is given up and nothing is left.
            EXPECT_TRUE(QTest::qWaitFor([&] { return s.server.openConnections() == 0; }, 20000));
            EXPECT_TRUE(snapshot(s.config.updatesDir).isEmpty());
            EXPECT_EQ(snapshot(s.config.appDir), before);
        }
    }

    for (const Framing framing : {Framing::Length, Framing::Chunked}) {
        Scene s("flow_bound_exact");
        const QByteArray archive = s.archive;
        s.config.maxArchiveBytes = archive.size();
        s.serve(archive, sign(archive, s.key));
        FakeUpdateServer::Answer chunked;
        chunked.body = archive;
        chunked.framing = framing;
        s.server.setAnswer(QLatin1String(kArchivePath), chunked);
        TarvoUpdater u(QString(), s.config);
        ASSERT_TRUE(settle(u));
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    }
}

// A folder with no record of an installed version (a fresh build) is at the
// version the program was built as.
TEST(TarvoUpdater, AFolderWithoutARecordTakesOnlyANewerVersionThanItsBuild)
{
    const QString builtIn = UpdateVersion::builtIn();
    struct Case {
        QString offered;
        bool installs;
    };
    const Case cases[] = {
        {versionBelow(builtIn), false},
        {builtIn, false},
        {versionAbove(builtIn), true},
    };
    for (const Case& c : cases) {
        Scene s("flow_no_record");
        ASSERT_FALSE(c.offered.isEmpty());
        const QString record = s.config.appDir + QStringLiteral("/tarvo-installed.version");
        ASSERT_TRUE(QFile::remove(record));
        s.serve(s.archive, sign(s.archive, s.key, c.offered));
        const auto before = snapshot(s.config.appDir);

        TarvoUpdater u(QString(), s.config);
        ASSERT_TRUE(settle(u));
        const std::string name = c.offered.toStdString();
        if (c.installs) {
            EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done) << name << ": " << u.statusText().toStdString();
            EXPECT_EQ(readFile(record), c.offered.toLatin1() + '\n') << name;
        } else {
            EXPECT_TRUE(u.statusText().contains(
                QStringLiteral("not newer than the installed version %1").arg(builtIn)))
                << name << ": " << u.statusText().toStdString();
            EXPECT_EQ(snapshot(s.config.appDir), before) << name;
        }
    }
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

// While 7-Zip unpacks, its output sets the unpack bar to 0 (what it prints,
// percentages included, is not read as progress); the finished install sets
// it to 100, which closes the window.
TEST(TarvoUpdater, TheUnpackBarShowsTheEndOnlyAndTheEndClosesTheWindow)
{
    Scene s("flow_unpackbar");
    s.fakeSevenZip("echo '  42% 1 - data/changed.txt'\nexec 7z \"$@\"\n");
    TarvoUpdater u(QString(), s.config);
    u.show();
    QProgressBar* unpack = nullptr;
    for (QProgressBar* bar : u.findChildren<QProgressBar*>()) {
        if (bar->isHidden())
            unpack = bar;
    }
    ASSERT_NE(unpack, nullptr);
    QList<int> values;
    QObject::connect(unpack, &QProgressBar::valueChanged, [&values](int v) { values << v; });
    ASSERT_TRUE(settle(u));
    ASSERT_EQ(u.phase(), TarvoUpdater::Phase::Done) << u.statusText().toStdString();
    EXPECT_EQ(values, QList<int> {100});
    EXPECT_FALSE(u.isVisible());
    EXPECT_EQ(readFile(s.config.appDir + QStringLiteral("/data/changed.txt")), QByteArray("new"));
}

// The window has no frame: its close button is its only control to close
// it. The button is a visible child in the window's top-right corner, the
// widget a click there reaches, and clicking it closes the window.
TEST(TarvoUpdater, TheCloseButtonClosesTheWindow)
{
    Scene s("flow_close");
    QFile::remove(s.config.appDir + QStringLiteral("/update-key.pub"));  // nothing downloads
    TarvoUpdater u(QString(), s.config);
    u.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&u));

    auto* button = u.findChild<QPushButton*>(QStringLiteral("CLOSE"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->window(), &u);
    const QRect place(button->mapTo(&u, QPoint(0, 0)), button->size());
    EXPECT_TRUE(u.rect().contains(place)) << place.x() << "," << place.y();
    EXPECT_GT(place.left(), u.width() / 2);
    EXPECT_LT(place.bottom(), u.height() / 2);
    EXPECT_EQ(u.childAt(place.center()), button);

    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_FALSE(u.isVisible());
}

// Every file the updater opens by name is opened as a file or not at all:
// a named pipe (which would wait for a writer), a link to a device or a
// folder in its place is answered with a reason, never waited on, never
// used. An unusable journal or half-written one is cleared and the update
// goes on.
TEST(TarvoUpdater, WhatIsNoFileAtAFilesNameIsRefusedWithoutWaiting)
{
    struct Case {
        const char* name;  // in the application folder, or the update folder with "updates/"
        const char* status;  // a part of the status text; null: the update goes in
    };
    const Case cases[] = {
        {"update-key.pub", "\"update-key.pub\" is unusable"},
        {"tarvo-installed.version", "\"tarvo-installed.version\" cannot be read"},
        {".tarvo-lock", "remove it and start again"},
        {"updates/.tarvo-lock", "remove it and start again"},
        {"tarvo-install.journal", nullptr},
        {"tarvo-install.journal.tmp", nullptr},
    };
    for (const Case& c : cases) {
        const QString kinds = TestPaths::freshDir(QStringLiteral("kinds"));
        for (const auto& kind : nonRegularFiles(kinds, QStringLiteral("x"))) {
            const std::string name = std::string(c.name) + ", " + kind.first.toStdString();
            Scene s("flow_nonregular");
            QDir().mkpath(s.config.updatesDir);
            QString at = QString::fromLatin1(c.name);
            at = at.startsWith(QLatin1String("updates/"))
                     ? s.config.updatesDir + at.mid(7)
                     : s.config.appDir + QLatin1Char('/') + at;
            QFile::remove(at);
            ASSERT_EQ(::rename(QFile::encodeName(kind.second).constData(),
                               QFile::encodeName(at).constData()),
                      0)
                << name;
            const auto before = snapshot(s.config.appDir);

            TarvoUpdater u(QString(), s.config);
            ASSERT_TRUE(settle(u)) << name;
            if (!c.status) {
                EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Done)
                    << name << ": " << u.statusText().toStdString();
                EXPECT_FALSE(QFileInfo::exists(at) || QFileInfo(at).isSymLink()) << name;
                continue;
            }
            EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle) << name;
            EXPECT_TRUE(u.statusText().contains(QLatin1String(c.status)))
                << name << ": " << u.statusText().toStdString();
            EXPECT_EQ(snapshot(s.config.appDir), before) << name;
        }
    }
}

// In an application folder several accounts may write, another account's
// update in progress is neither joined nor broken: the updater says so and
// does nothing; a lock file it left names its owner. No text asks to
// remove it.
TEST(TarvoUpdater, AnotherAccountsUpdateOfASharedFolderIsLeftAlone)
{
    if (!OtherAccount::available())
        GTEST_SKIP() << "needs root to act as another account";
    for (const bool held : {true, false}) {
        Scene s("flow_shared");
        QTemporaryDir shared(QStringLiteral("/tmp/tarvo-shared-XXXXXX"));
        ASSERT_TRUE(shared.isValid());
        ::chmod(QFile::encodeName(shared.path()).constData(), 0755);
        s.config.appDir = shared.path() + QStringLiteral("/app");
        makeOldAppFolder(s.config.appDir);
        writePublicKey(s.config.appDir, s.key);
        ASSERT_EQ(::chmod(QFile::encodeName(s.config.appDir).constData(), 01777), 0);
        const QByteArray lockFile = QFile::encodeName(FolderLock::fileIn(s.config.appDir));
        OtherAccount other;
        ASSERT_EQ(other.start([&] { return otherAccountsLock(lockFile.constData(), held); }), 0);
        const auto before = snapshot(s.config.appDir);

        TarvoUpdater u(QString(), s.config);
        ASSERT_TRUE(settle(u)) << held;
        EXPECT_EQ(u.phase(), TarvoUpdater::Phase::Idle) << held;
        const QString status = u.statusText();
        if (held) {
            EXPECT_TRUE(status.contains(QLatin1String("Another account (nobody) is updating")))
                << status.toStdString();
        } else {
            EXPECT_TRUE(status.contains(QLatin1String("left by the account nobody")))
                << status.toStdString();
        }
        EXPECT_FALSE(status.contains(QLatin1String("remove"), Qt::CaseInsensitive))
            << status.toStdString();
        EXPECT_TRUE(s.server.requests().isEmpty()) << held;
        EXPECT_EQ(snapshot(s.config.appDir), before) << held;
        struct stat lockStat {};
        ASSERT_EQ(::lstat(lockFile.constData(), &lockStat), 0);
        EXPECT_EQ(lockStat.st_uid, OtherAccount::kId);
    }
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

    // A folder at version 1.0 takes version 2.0 and records it.
    ASSERT_EQ(readFile(record), QByteArray("1.0\n"));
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
