#pragma once

#include <QByteArray>
#include <QString>

// Checks a detached Ed25519 signature of a file, made over the file's SHA-512
// digest (libsodium's multi-part crypto_sign_init/update/final), so the file
// is read in chunks and never held in memory whole.
//
// The public key file holds the 32-byte key as 64 hexadecimal digits (blanks
// and line breaks around them are ignored); the signature is the raw 64 bytes.
class ArchiveSignature {
public:
    // The file is read this many bytes at a time.
    static constexpr qint64 kReadChunkBytes = 1 << 20;

    enum class Result {
        Valid,
        KeyMissing,       // no readable key file
        KeyInvalid,       // the key file holds no key
        SignatureInvalid, // not 64 bytes
        FileUnreadable,   // the signed file cannot be read
        Mismatch,         // the signature does not belong to the file and key
    };

    // Reads a public key file; empty when it is missing or malformed
    // (invalid is then set when the file existed).
    static QByteArray readPublicKey(const QString& path, bool* invalid = nullptr);

    // Verifies the signature of the file at filePath with the key in
    // keyPath.
    static Result verifyFile(const QString& filePath, const QByteArray& signature,
                             const QString& keyPath);

    // The same with the key itself (32 bytes).
    static Result verifyFileWithKey(const QString& filePath, const QByteArray& signature,
                                    const QByteArray& publicKey);
};
