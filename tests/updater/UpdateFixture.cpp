/*
 * Test helpers for the updater build signed update archives and compare folder trees. makeKeyPair
 * creates a libsodium Ed25519 key pair, and it must run before sign because sign never calls
 * sodium_init itself. sign or signWithTool turns archive bytes into signature-file text for a
 * given version, and writePublicKey places the matching public key as hex in a folder. The folder
 * builders, pack (which uses 7z) and snapshot work together: build the old and new app folders,
 * archive the new one, and later compare trees as maps from relative path to content.
 */
#include "UpdateFixture.h"

#include "updater/ArchiveSignature.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <sodium.h>

namespace UpdateFixture {

KeyPair makeKeyPair()
{
    // If libsodium fails to start, both keys come back empty rather than holding random bytes.
    if (sodium_init() < 0)
        return {};
    KeyPair k;
    k.publicKey.resize(crypto_sign_PUBLICKEYBYTES);
    k.secretKey.resize(crypto_sign_SECRETKEYBYTES);
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(k.publicKey.data()),
                        reinterpret_cast<unsigned char*>(k.secretKey.data()));
    return k;
}

QByteArray sign(const QByteArray& contents, const KeyPair& key, const QString& version)
{
    // The multi-part API signs a hash of the preamble followed by the contents, so the signature
    // ties the archive to the version string. A verifier must feed the same preamble first.
    crypto_sign_state state;
    crypto_sign_init(&state);
    const QByteArray preamble = ArchiveSignature::signedPreamble(version);
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(preamble.constData()),
                       static_cast<unsigned long long>(preamble.size()));
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(contents.constData()),
                       static_cast<unsigned long long>(contents.size()));
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_final_create(&state, reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(key.secretKey.constData()));
    // The result is signature-file text, not the raw crypto_sign_BYTES signature.
    return ArchiveSignature::signatureFileText(version, sig);
}

QByteArray signWithTool(const QString& archive, const KeyPair& key, const QString& version)
{
#ifdef TARVO_UPDATE_SIGN_EXE
    // The secret key goes to a temporary hex file beside the archive. It is removed after the tool
    // exits, whether or not the tool succeeded.
    const QString secret = archive + QStringLiteral(".secret");
    const QString signature = archive + QStringLiteral(".tool-sig");
    writeFile(secret, key.secretKey.toHex() + "\n");
    QProcess p;
    p.start(QStringLiteral(TARVO_UPDATE_SIGN_EXE),
            {QStringLiteral("sign"), secret, version, archive, signature});
    // The tool fails if it runs past 60 seconds, crashes or exits nonzero; the caller then gets
    // empty text.
    const bool ok = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
                    p.exitCode() == 0;
    QFile::remove(secret);
    const QByteArray text = ok ? readFile(signature) : QByteArray();
    QFile::remove(signature);
    return text;
#else
    Q_UNUSED(archive);
    Q_UNUSED(key);
    Q_UNUSED(version);
    return {};
#endif
}

void writePublicKey(const QString& folder, const KeyPair& key)
{
    writeFile(folder + QStringLiteral("/update-key.pub"), key.publicKey.toHex() + "\n");
}

void writeFile(const QString& path, const QByteArray& contents)
{
    // Missing parent folders are created so that nested paths like data/changed.txt work. If the
    // file cannot be opened, nothing is written and no error is reported.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(contents);
}

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeScript(const QString& path, const QByteArray& body)
{
    writeFile(path, "#!/bin/sh\n" + body);
    // These flags give owner read/write/execute and group and others read/execute, which is mode
    // 0755.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                    QFileDevice::ExeOther);
}

bool pack(const QString& folder, const QString& archive, const QStringList& extra)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    // Adding "." from inside folder makes the archive entries relative to folder. A relative
    // archive path is also resolved against folder.
    p.start(QStringLiteral("7z"), QStringList{QStringLiteral("a"), QStringLiteral("-bd"),
                                              QStringLiteral("-y"), archive,
                                              QStringLiteral(".")} + extra);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit &&
           p.exitCode() == 0;
}

QMap<QString, QByteArray> snapshot(const QString& folder)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        const QString rel = base.relativeFilePath(path);
        // Symlinks are checked first because isDir and isFile follow the link. Links, folders and
        // special files get tags instead of contents.
        if (info.isSymLink())
            out[rel] = "l:" + QFile::encodeName(info.symLinkTarget());
        else if (info.isDir())
            out[rel] = "d";
        else if (!info.isFile())
            out[rel] = "p";  // a pipe or a device: never read
        else
            out[rel] = readFile(path);
    }
    return out;
}

void makeOldAppFolder(const QString& appDir)
{
    // Each script appends a line to marker beside itself, so a test can tell whether the old or
    // the new binary ran.
    writeScript(appDir + QStringLiteral("/Tarvo"),
                "echo old >> \"$(dirname \"$0\")/marker\"\n");
    writeFile(appDir + QStringLiteral("/data/changed.txt"), "old");
    writeFile(appDir + QStringLiteral("/keep.txt"), "keep");
    writeFile(appDir + QStringLiteral("/tarvo-installed.version"), "1.0\n");
}

void makeNewVersion(const QString& folder)
{
    writeScript(folder + QStringLiteral("/Tarvo"),
                "echo started >> \"$(dirname \"$0\")/marker\"\n");
    writeFile(folder + QStringLiteral("/data/changed.txt"), "new");
    // The new version has no keep.txt or version file, and newdir exists only here.
    writeFile(folder + QStringLiteral("/newdir/f.txt"), "fresh");
}

QString versionAbove(const QString& version, int step)
{
    // For example, ("1.0", 2) gives "1.0.2".
    return version + QLatin1Char('.') + QString::number(step);
}

QString versionBelow(const QString& version)
{
    QStringList parts = version.split(QLatin1Char('.'));
    // The rightmost nonzero part is lowered and the other parts stay as they are. "1.0" skips 0
    // and turns 1 into 0, giving "0.0". Non-numeric parts parse as 0, and an all-zero version
    // returns an empty string.
    for (int i = parts.size() - 1; i >= 0; --i) {
        const qint64 n = parts[i].toLongLong();
        if (n > 0) {
            parts[i] = QString::number(n - 1);
            return parts.join(QLatin1Char('.'));
        }
    }
    return {};
}

}  // namespace UpdateFixture
