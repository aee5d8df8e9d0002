#include "updater/ArchiveSignature.h"

#include <QFile>

#include <sodium.h>

#include <vector>

namespace {

constexpr qint64 kMaxKeyFileBytes = 4096;

}  // namespace

QByteArray ArchiveSignature::readPublicKey(const QString& path, bool* invalid)
{
    if (invalid)
        *invalid = false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray text = file.read(kMaxKeyFileBytes + 1).trimmed();
    const auto isHex = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    };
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

ArchiveSignature::Result ArchiveSignature::verifyFile(const QString& filePath,
                                                      const QByteArray& signature,
                                                      const QString& keyPath)
{
    bool invalid = false;
    const QByteArray key = readPublicKey(keyPath, &invalid);
    if (key.isEmpty())
        return invalid ? Result::KeyInvalid : Result::KeyMissing;
    return verifyFileWithKey(filePath, signature, key);
}

ArchiveSignature::Result ArchiveSignature::verifyFileWithKey(const QString& filePath,
                                                             const QByteArray& signature,
                                                             const QByteArray& publicKey)
{
    if (publicKey.size() != static_cast<int>(crypto_sign_PUBLICKEYBYTES))
        return Result::KeyInvalid;
    if (signature.size() != static_cast<int>(crypto_sign_BYTES))
        return Result::SignatureInvalid;
    if (sodium_init() < 0)
        return Result::Mismatch;

    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        return Result::FileUnreadable;
    crypto_sign_state state;
    crypto_sign_init(&state);
    std::vector<unsigned char> buffer(static_cast<std::size_t>(kReadChunkBytes));
    for (;;) {
        const qint64 n = file.read(reinterpret_cast<char*>(buffer.data()), kReadChunkBytes);
        if (n < 0)
            return Result::FileUnreadable;
        if (n == 0)
            break;
        crypto_sign_update(&state, buffer.data(), static_cast<unsigned long long>(n));
    }
    const int rc = crypto_sign_final_verify(
        &state, reinterpret_cast<const unsigned char*>(signature.constData()),
        reinterpret_cast<const unsigned char*>(publicKey.constData()));
    return rc == 0 ? Result::Valid : Result::Mismatch;
}
