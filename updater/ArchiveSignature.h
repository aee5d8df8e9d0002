#pragma once

#include <QByteArray>
#include <QString>

class QIODevice;

// Checks the signature of an update archive. The signature covers the
// archive's version and its bytes together: the signed message is
// signedPreamble(version) followed by the archive file, signed with Ed25519
// over its SHA-512 digest (libsodium's multi-part
// crypto_sign_init/update/final), so the archive is read in chunks and never
// held in memory whole. A version text moved from one archive's signature
// to another's makes the check fail.
//
// The signature file (".sig" beside the archive) is text of two lines:
//
//   version 2.1.0
//   signature <the 64-byte signature as 128 hexadecimal digits>
//
// The public key file holds the 32-byte key as 64 hexadecimal digits (blanks
// and line breaks around them are ignored).
class ArchiveSignature {
public:
    // The file is read this many bytes at a time.
    static constexpr qint64 kReadChunkBytes = 1 << 20;
    // No signature file is longer.
    static constexpr qint64 kMaxSignatureFileBytes = 4096;

    enum class Result {
        Valid,
        KeyMissing,       // no readable key file
        KeyInvalid,       // the key file holds no key
        SignatureInvalid, // the signature file is not of the form above
        Unversioned,      // a bare 64-byte signature without a version
        FileUnreadable,   // the signed file cannot be read
        Mismatch,         // the signature does not belong to version, file and key
    };

    // Reads a public key file; empty when it is missing or malformed
    // (invalid is then set when the file existed, or something other than
    // a file stands at its name, which is never waited on).
    static QByteArray readPublicKey(const QString& path, bool* invalid = nullptr);

    // What is signed before the archive's bytes.
    static QByteArray signedPreamble(const QString& version);

    // The signature file's text for a version and a 64-byte signature, and
    // the way back; false when text is not of that form or the version is
    // not a valid UpdateVersion.
    static QByteArray signatureFileText(const QString& version, const QByteArray& signature);
    static bool parseSignatureFile(const QByteArray& text, QString* version,
                                   QByteArray* signature);

    // Verifies the signature file's text against the file at filePath and
    // the key in keyPath; *version is the signed version when Valid.
    static Result verifyFile(const QString& filePath, const QByteArray& signatureFile,
                             const QString& keyPath, QString* version = nullptr);

    // The same with the key itself (32 bytes).
    static Result verifyFileWithKey(const QString& filePath, const QByteArray& signatureFile,
                                    const QByteArray& publicKey, QString* version = nullptr);

    // The same for the bytes of archive, an open, seekable device, read from
    // its start to its end (FileUnreadable when it cannot be); the device
    // is left at its end.
    static Result verifyDevice(QIODevice& archive, const QByteArray& signatureFile,
                               const QString& keyPath, QString* version = nullptr);
};
