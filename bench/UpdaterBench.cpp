// The updater's heavy steps against references measured in the same run:
// - checking the signature of a 200 MB archive against `sha512sum` of the
//   same file (the signature's own hash; both read from the page cache);
// - the whole download and check from the local web service, with the
//   growth of the peak resident memory as a counter (the archive is written
//   as it arrives and hashed in chunks, so it must stay small);
// - installing 2,000 small staged files over their old versions against
//   `cp -a` of the same tree into a fresh folder.

#include "updater/ArchiveSignature.h"
#include "updater/TarvoUpdater.h"
#include "updater/UpdateInstaller.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <fstream>

namespace {

constexpr qint64 kArchiveBytes = 200LL * 1024 * 1024;
constexpr int kSmallFiles = 2000;

struct Keys {
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
};

QTemporaryDir& work()
{
    static QTemporaryDir dir;
    return dir;
}

const Keys& keys()
{
    static Keys k = [] {
        Keys out;
        sodium_init();
        crypto_sign_keypair(out.pk, out.sk);
        return out;
    }();
    return k;
}

// The 200 MB archive and its signature, made once, in chunks.
const QString& bigArchive()
{
    static QString path = [] {
        const QString p = work().path() + QStringLiteral("/big.7z");
        QFile f(p);
        f.open(QIODevice::WriteOnly);
        crypto_sign_state state;
        crypto_sign_init(&state);
        QByteArray chunk(1 << 20, '\0');
        for (qint64 done = 0; done < kArchiveBytes; done += chunk.size()) {
            randombytes_buf(chunk.data(), static_cast<std::size_t>(chunk.size()));
            f.write(chunk);
            crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(chunk.constData()),
                               static_cast<unsigned long long>(chunk.size()));
        }
        f.close();
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_final_create(&state, sig, nullptr, keys().sk);
        QFile s(p + QStringLiteral(".sig"));
        s.open(QIODevice::WriteOnly);
        s.write(reinterpret_cast<const char*>(sig), sizeof sig);
        return p;
    }();
    return path;
}

QByteArray bigSignature()
{
    QFile f(bigArchive() + QStringLiteral(".sig"));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

QByteArray publicKey()
{
    return QByteArray(reinterpret_cast<const char*>(keys().pk), sizeof keys().pk);
}

void BM_VerifySignature(benchmark::State& state)
{
    const QString path = bigArchive();
    const QByteArray sig = bigSignature();
    for (auto _ : state) {
        const auto r = ArchiveSignature::verifyFileWithKey(path, sig, publicKey());
        if (r != ArchiveSignature::Result::Valid)
            state.SkipWithError("the signature did not verify");
    }
    state.SetBytesProcessed(state.iterations() * kArchiveBytes);
}
BENCHMARK(BM_VerifySignature)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_Sha512sumReference(benchmark::State& state)
{
    const QString path = bigArchive();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("sha512sum"), {path});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            state.SkipWithError("sha512sum failed");
    }
    state.SetBytesProcessed(state.iterations() * kArchiveBytes);
}
BENCHMARK(BM_Sha512sumReference)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Peak resident memory in kB (VmHWM), after resetting the peak.
long peakKb()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmHWM:") {
            status >> value;
            return value;
        }
        status.ignore(1 << 20, '\n');
    }
    return 0;
}

void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

#ifdef TARVO_WEBSERVICE_EXE
void BM_DownloadAndVerify(benchmark::State& state)
{
    const QString root = work().path() + QStringLiteral("/download");
    const QString data = root + QStringLiteral("/service");
    QDir().mkpath(data + QStringLiteral("/updates"));
    QFile::copy(bigArchive(), data + QStringLiteral("/updates/tarvo2_updater.7z"));
    QFile::copy(bigArchive() + QStringLiteral(".sig"),
                data + QStringLiteral("/updates/tarvo2_updater.7z.sig"));

    QProcess service;
    service.start(QStringLiteral(TARVO_WEBSERVICE_EXE),
                  {QStringLiteral("--data"), data, QStringLiteral("--port"), QStringLiteral("0")});
    QByteArray line;
    (void)QTest::qWaitFor([&] {
        line += service.readAllStandardOutput();
        return line.contains('\n');
    }, 20000);
    const int port = line.mid(13).trimmed().toInt();

    UpdaterConfig config;
    config.appDir = root + QStringLiteral("/app");
    config.updatesDir = root + QStringLiteral("/updates");
    config.server = QStringLiteral("http://127.0.0.1:%1").arg(port);
    QDir().mkpath(config.appDir);
    {
        QFile key(config.appDir + QStringLiteral("/update-key.pub"));
        key.open(QIODevice::WriteOnly);
        key.write(publicKey().toHex());
    }
    // No 7-Zip: the run ends right after the signature check.
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", "/nonexistent");

    long growth = 0;
    bool verified = true;
    for (auto _ : state) {
        resetPeak();
        const long before = peakKb();
        TarvoUpdater updater(QString(), config);
        (void)QTest::qWaitFor([&] { return updater.phase() == TarvoUpdater::Phase::Idle; },
                              120000);
        verified = verified && updater.statusText().contains(QLatin1String("7-Zip"));
        growth = std::max(growth, peakKb() - before);
    }
    if (!verified)
        state.SkipWithError("the download did not reach the unpacking step");
    state.SetBytesProcessed(state.iterations() * kArchiveBytes);
    state.counters["peak_rss_growth_MB"] = static_cast<double>(growth) / 1024.0;
    qputenv("PATH", path);
    service.terminate();
    service.waitForFinished(10000);
}
BENCHMARK(BM_DownloadAndVerify)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
#endif

// A staged tree of 2,000 small files in 20 folders, and an application
// folder holding the old versions of the same files.
const QString& smallTree()
{
    static QString staging = [] {
        const QString s = work().path() + QStringLiteral("/staging");
        for (int i = 0; i < kSmallFiles; ++i) {
            const QString folder = s + QStringLiteral("/d%1").arg(i % 20);
            QDir().mkpath(folder);
            QFile f(folder + QStringLiteral("/f%1.txt").arg(i));
            f.open(QIODevice::WriteOnly);
            f.write(QByteArray(512, static_cast<char>('a' + i % 26)));
        }
        return s;
    }();
    return staging;
}

void BM_Install2000Files(benchmark::State& state)
{
    const QString staging = smallTree();
    const QString app = work().path() + QStringLiteral("/app2000");
    QDir().mkpath(app);
    {
        QFile record(app + QStringLiteral("/tarvo-installed.version"));
        record.open(QIODevice::WriteOnly);
        record.write("0.1\n");  // older than the first install below
    }
    UpdateInstaller::install(staging, app, QStringLiteral("1.0"));  // the old versions are in place
    // Each install must be of a newer version than the one before it.
    int release = 0;
    for (auto _ : state) {
        const QString version = QStringLiteral("1.0.%1").arg(++release);
        if (!UpdateInstaller::install(staging, app, version).isEmpty())
            state.SkipWithError("the install failed");
    }
    state.counters["files"] = kSmallFiles;
}
BENCHMARK(BM_Install2000Files)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_CopyTreeReference(benchmark::State& state)
{
    const QString staging = smallTree();
    const QString target = work().path() + QStringLiteral("/copy2000");
    for (auto _ : state) {
        state.PauseTiming();
        QDir(target).removeRecursively();
        state.ResumeTiming();
        QProcess p;
        p.start(QStringLiteral("cp"), {QStringLiteral("-a"), staging, target});
        if (!p.waitForFinished(60000) || p.exitCode() != 0)
            state.SkipWithError("cp failed");
    }
    state.counters["files"] = kSmallFiles;
}
BENCHMARK(BM_CopyTreeReference)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace
