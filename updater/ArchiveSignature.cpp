/*
 * Reads the update's public key and signature file and checks an archive against them with
 * libsodium's multi-part signature calls (crypto_sign_init, update, final_verify). The signed
 * message is a fixed preamble naming the version followed by the archive's bytes, read in chunks,
 * so the version in the signature file is bound to the archive. The public entry points differ
 * only in where the archive and key come from: verifyFile opens a regular file and hands it to
 * verifyDevice, which reads the key from a path, and every path with a key in hand ends in
 * verifyWithKey, whose Result names the step that failed.
 */
#include "updater/ArchiveSignature.h"

#include "updater/RegularFile.h"
#include "updater/UpdateVersion.h"

#include <QFile>
#include <QList>

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace {

// Caps how much of a key file is read; the trimmed text must then be exactly 2 ×
// crypto_sign_PUBLICKEYBYTES hex digits.
constexpr qint64 kMaxKeyFileBytes = 4096;

}  // namespace

QByteArray ArchiveSignature::readPublicKey(const QString& path, bool* invalid)
{
    // invalid tells a key that is present but unusable from one that is absent; both return an
    // empty array.
    if (invalid)
        *invalid = false;
    QFile file;
    if (!RegularFile::open(file, path, QIODevice::ReadOnly)) {
        // Something that is not a file stands at the name.
        if (invalid)
            *invalid = RegularFile::refusedAsNotRegular(errno);
        return {};
    }
    // Whitespace around the digits, such as a trailing newline, is dropped before the length
    // check.
    const QByteArray text = file.read(kMaxKeyFileBytes + 1).trimmed();
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    // A line of 64 hex digits passes and becomes 32 bytes; 63 digits, a "0x" prefix or a blank
    // inside fail.
    bool ok = text.size() == 2 * crypto_sign_PUBLICKEYBYTES;
    for (const char c : text)
        ok = ok && isHex(c);
    if (!ok) {
        if (invalid)
            *invalid = true;
        return {};
    }
    return QByteArray::fromHex(text);
}

QByteArray ArchiveSignature::signedPreamble(const QString& version)
{
    // For version "1.2" the preamble is "tarvo-update\nversion 1.2\n"; signing and checking must
    // build it the same way.
    return "tarvo-update\nversion " + version.toLatin1() + '\n';
}

QByteArray ArchiveSignature::signatureFileText(const QString& version,
                                               const QByteArray& signature)
{
    // The counterpart of parseSignatureFile: two lines, the signature as lowercase hex.
    return "version " + version.toLatin1() + "\nsignature " + signature.toHex() + '\n';
}

bool ArchiveSignature::parseSignatureFile(const QByteArray& text, QString* version,
                                          QByteArray* signature)
{
    if (text.size() > kMaxSignatureFileBytes)
        return false;
    QList<QByteArray> lines = text.split('\n');
    // One trailing newline is allowed; with it split() yields an empty last part.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() != 2 || !lines[0].startsWith("version ") ||
        !lines[1].startsWith("signature "))
        return false;
    // 8 and 10 are the lengths of "version " and "signature ".
    const QString v = QString::fromLatin1(lines[0].mid(8));
    const QByteArray hex = lines[1].mid(10);
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
    // The signature must be exactly 2 × crypto_sign_BYTES hex digits, and the version must pass
    // UpdateVersion's test.
    if (!UpdateVersion::isValid(v) || hex.size() != 2 * static_cast<int>(crypto_sign_BYTES) ||
        !std::all_of(hex.begin(), hex.end(), isHex))
        return false;
    *version = v;
    *signature = QByteArray::fromHex(hex);
    return true;
}

namespace {

// The check of verifyDevice with the key itself.
ArchiveSignature::Result verifyWithKey(QIODevice& archive, const QByteArray& signatureFile,
                                       const QByteArray& publicKey, QString* version)
{
    using Result = ArchiveSignature::Result;
    // Checked first, so a key of the wrong size is KeyInvalid before the signature file is looked
    // at.
    if (publicKey.size() != static_cast<int>(crypto_sign_PUBLICKEYBYTES))
        return Result::KeyInvalid;
    QString signedVersion;
    QByteArray signature;
    if (!ArchiveSignature::parseSignatureFile(signatureFile, &signedVersion, &signature)) {
        // A file of exactly crypto_sign_BYTES bytes is taken as a bare signature without a version
        // and reported as Unversioned, apart from other malformed files.
        return signatureFile.size() == static_cast<int>(crypto_sign_BYTES) ? Result::Unversioned
                                                                            : Result::SignatureInvalid;
    }
    // A failed library start counts as Mismatch, so the archive is never reported valid.
    if (sodium_init() < 0)
        return Result::Mismatch;
    // Reading starts from the first byte whatever the device's position; a file that did not open
    // fails here.
    if (!archive.isReadable() || !archive.seek(0))
        return Result::FileUnreadable;

    crypto_sign_state state;
    crypto_sign_init(&state);
    const QByteArray preamble = ArchiveSignature::signedPreamble(signedVersion);
    // The preamble goes in before the archive, so the signature covers both the version named in
    // the file and the archive's bytes.
    crypto_sign_update(&state, reinterpret_cast<const unsigned char*>(preamble.constData()),
                       static_cast<unsigned long long>(preamble.size()));
    const qint64 chunk = ArchiveSignature::kReadChunkBytes;
    std::vector<unsigned char> buffer(static_cast<std::size_t>(chunk));
    for (;;) {
        // read() gives 0 at the end and -1 on error; an error part way yields FileUnreadable,
        // never a check of the bytes read so far.
        const qint64 n = archive.read(reinterpret_cast<char*>(buffer.data()), chunk);
        if (n < 0)
            return Result::FileUnreadable;
        if (n == 0)
            break;
        crypto_sign_update(&state, buffer.data(), static_cast<unsigned long long>(n));
    }
    const int rc = crypto_sign_final_verify(
        &state, reinterpret_cast<const unsigned char*>(signature.constData()),
        reinterpret_cast<const unsigned char*>(publicKey.constData()));
    if (rc != 0)
        return Result::Mismatch;
    // version is set only when the signature matched.
    if (version)
        *version = signedVersion;
    return Result::Valid;
}

}  // namespace

ArchiveSignature::Result ArchiveSignature::verifyFile(const QString& filePath,
                                                      const QByteArray& signatureFile,
                                                      const QString& keyPath, QString* version)
{
    QFile file;
    // Key and signature file are checked before the archive, so a bad or absent key gives
    // KeyInvalid or KeyMissing even when this open failed.
    RegularFile::open(file, filePath, QIODevice::ReadOnly);  // if not: FileUnreadable
    return verifyDevice(file, signatureFile, keyPath, version);
}

ArchiveSignature::Result ArchiveSignature::verifyFileWithKey(const QString& filePath,
                                                             const QByteArray& signatureFile,
                                                             const QByteArray& publicKey,
                                                             QString* version)
{
    QFile file;
    RegularFile::open(file, filePath, QIODevice::ReadOnly);  // if not: FileUnreadable
    return verifyWithKey(file, signatureFile, publicKey, version);
}

ArchiveSignature::Result ArchiveSignature::verifyDevice(QIODevice& archive,
                                                        const QByteArray& signatureFile,
                                                        const QString& keyPath, QString* version)
{
    bool invalid = false;
    const QByteArray key = readPublicKey(keyPath, &invalid);
    // An empty key is KeyInvalid when readPublicKey flagged bad contents or something not a
    // regular file, else KeyMissing.
    if (key.isEmpty())
        return invalid ? Result::KeyInvalid : Result::KeyMissing;
    return verifyWithKey(archive, signatureFile, key, version);
}
