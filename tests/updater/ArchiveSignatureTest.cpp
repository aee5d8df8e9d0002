// The signature check reads the archive in chunks: every byte of the file,
// in any chunk, is covered.

#include "UpdateFixture.h"
#include "support/TestPaths.h"

#include "updater/ArchiveSignature.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace UpdateFixture;

TEST(ArchiveSignature, RefusesAFileChangedAnywhereBeyondTheFirstChunk)
{
    // The chunk size comes from the verifier itself, so the cases fall on its real chunk edges.
    const qint64 chunk = ArchiveSignature::kReadChunkBytes;
    // Three chunks and a short tail.
    QByteArray original(static_cast<int>(3 * chunk + 17), '\0');
    // Seed 11 makes the content repeat from run to run. Only size/4 whole words are filled, so the
    // last size%4 bytes stay zero.
    QRandomGenerator(11).fillRange(reinterpret_cast<quint32*>(original.data()),
                                   original.size() / 4);
    const KeyPair key = makeKeyPair();
    const QByteArray signature = sign(original, key);
    const QString path = TestPaths::freshDir(QStringLiteral("signature")) + QStringLiteral("/a.7z");

    writeFile(path, original);
    // The untouched file must pass first, so every later Mismatch comes from the change alone.
    ASSERT_EQ(ArchiveSignature::verifyFileWithKey(path, signature, key.publicKey),
              ArchiveSignature::Result::Valid);

    struct Case {
        const char* name;
        qint64 flipAt;  // -1: no byte changed
        int cut;  // bytes cut off the end
        QByteArray appended;
    };
    // Cutting 17 bytes leaves exactly three chunks, so the file then ends right on a chunk edge.
    const Case cases[] = {
        {"first byte of the second chunk", chunk, 0, {}},
        {"inside the third chunk", 2 * chunk + 4321, 0, {}},
        {"last byte", original.size() - 1, 0, {}},
        {"last chunk cut off", -1, 17, {}},
        {"one byte appended", -1, 0, QByteArray(1, '\0')},
    };
    for (const Case& c : cases) {
        // Each case starts again from the original, so the changes never add up.
        QByteArray changed = original;
        if (c.flipAt >= 0)
            changed[static_cast<int>(c.flipAt)]
                = static_cast<char>(changed[static_cast<int>(c.flipAt)] ^ 0x20);
        changed.chop(c.cut);
        changed += c.appended;
        // The same path is overwritten, while the signature stays the one made for the original.
        writeFile(path, changed);
        EXPECT_EQ(ArchiveSignature::verifyFileWithKey(path, signature, key.publicKey),
                  ArchiveSignature::Result::Mismatch)
            << c.name;
    }
}

// The version is signed with the archive: another version text on a good
// signature fails, and signature files of any other form are told apart.
TEST(ArchiveSignature, BindsTheVersionToTheArchive)
{
    const KeyPair key = makeKeyPair();
    static const char kArchive[] = "7z\xbc\xaf\x27\x1c archive bytes";
    const QByteArray archive(kArchive, sizeof kArchive - 1);
    const QString path = TestPaths::freshDir(QStringLiteral("signature")) + QStringLiteral("/a.7z");
    writeFile(path, archive);
    // The signed file holds a "version 2.1" line and a "signature <hex>" line, the form the
    // replacements and cases below rely on.
    const QByteArray good = sign(archive, key, QStringLiteral("2.1"));
    QString version;
    ASSERT_EQ(ArchiveSignature::verifyFileWithKey(path, good, key.publicKey, &version),
              ArchiveSignature::Result::Valid);
    EXPECT_EQ(version, QStringLiteral("2.1"));

    QByteArray otherVersion = good;
    otherVersion.replace("version 2.1\n", "version 2.2\n");
    QByteArray sameNumbersLonger = good;
    // Only the signed text counts, so "2.1.0" fails even though it names the same version.
    sameNumbersLonger.replace("version 2.1\n", "version 2.1.0\n");
    // The +10 skips "signature ", and trimmed() drops the newline. The 128 hex digits give the 64
    // bytes used below, and left(126) gives only 63.
    QByteArray hex = good.mid(good.indexOf("signature ") + 10).trimmed();
    struct Case {
        const char* name;
        QByteArray file;
        ArchiveSignature::Result expected;
    };
    const Case cases[] = {
        {"another version", otherVersion, ArchiveSignature::Result::Mismatch},
        {"the version written longer", sameNumbersLonger, ArchiveSignature::Result::Mismatch},
        {"bare 64 bytes", QByteArray::fromHex(hex), ArchiveSignature::Result::Unversioned},
        {"no version line", "signature " + hex + "\n", ArchiveSignature::Result::SignatureInvalid},
        {"a version that is none", "version 2.x\nsignature " + hex + "\n",
         ArchiveSignature::Result::SignatureInvalid},
        {"short signature", "version 2.1\nsignature " + hex.left(126) + "\n",
         ArchiveSignature::Result::SignatureInvalid},
        {"a third line", good + "extra\n", ArchiveSignature::Result::SignatureInvalid},
    };
    for (const Case& c : cases) {
        // version is cleared first, so the check below sees only what this call wrote; no result
        // other than Valid may fill it.
        version.clear();
        EXPECT_EQ(ArchiveSignature::verifyFileWithKey(path, c.file, key.publicKey, &version),
                  c.expected)
            << c.name;
        EXPECT_TRUE(version.isEmpty()) << c.name;
    }
}
