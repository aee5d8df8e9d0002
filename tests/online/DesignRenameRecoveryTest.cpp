// A rename of a local design cut short (as by a crash) after any of its
// steps: the next listing of the designs finds the design whole under one
// name.

#include "support/TestPaths.h"
#include "support/WrittenFile.h"

#include "app/online/DesignFiles.h"
#include "app/online/LinkButton.h"
#include "app/online/LinkWidget.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using ZEL::Design::LinkWidget;
namespace DesignFiles = ZEL::Design::DesignFiles;

namespace {

// Thrown by the step hook to break the rename off at the chosen step; the test catches it with
// EXPECT_THROW, so the folder is left as a crash after that step would leave it.
struct Cut {};

// Cuts every rename short after the given step while it lives.
class CutAfter {
public:
    // The hook stays set only while this object lives, so each case cuts exactly one rename.
    explicit CutAfter(int stop)
    {
        // The hook is called with each step's number and throws when the number equals stop, so
        // the steps after that one never run.
        DesignFiles::setRenameStepHook([stop](int step) {
            if (step == stop)
                throw Cut{};
        });
    }
    // Clearing the hook keeps the recovery that the LinkWidget listing runs from being cut as
    // well.
    ~CutAfter() { DesignFiles::setRenameStepHook({}); }
};

// Real PNG bytes of a 4x4 blue image, read back from disk so the case can check that the picture
// survives the cut byte for byte.
QByteArray pictureBytes()
{
    const QString path = TestPaths::freshDir("picture") + "/p.png";
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::blue);
    image.save(path);
    return readTestFile(path, "<missing>");
}

QStringList filesIn(const QString& folder)
{
    // Hidden files are listed too, so a leftover journal or half-moved file shows up in the
    // comparison; sorting makes the result independent of directory order.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

}  // namespace

TEST(DesignRenameRecovery, CutAfterEachStepEndsWholeUnderOneName)
{
    const QByteArray picture = pictureBytes();
    const struct {
        // With the picture, every case ends under the new name b; without it, the rename goes back
        // to a.
        bool withPicture;  // without one the rename fails and goes back
        int stop;
        const char* endsAs;
    } cases[] = {
        {true, 0, "b"}, {true, 1, "b"}, {true, 2, "b"}, {true, 3, "b"},
        // Record and project moved, the picture failed: cut while going back.
        {false, 3, "a"}, {false, 4, "a"},
    };
    // Each case gets a fresh folder holding design a, so no case sees files left over from
    // another.
    for (const auto& c : cases) {
        const QString folder = TestPaths::freshDir("cut");
        const QMap<QString, QByteArray> design = {
            {".json", "record a"}, {".tvm", "project a"}, {".png", picture}};
        for (auto it = design.begin(); it != design.end(); ++it) {
            if (c.withPicture || it.key() != ".png")
                writeTestFile(folder + "/a" + it.key(), it.value());
        }
        {
            CutAfter cut(c.stop);
            EXPECT_THROW(DesignFiles::rename(folder + "/a", folder + "/b"), Cut)
                << c.withPicture << " " << c.stop;
        }
        // The cut leaves the journal behind, and the listing below must recover the design from
        // it.
        EXPECT_TRUE(QFile::exists(DesignFiles::renameJournal(folder)));

        // The next start lists the designs.
        LinkWidget list(nullptr, nullptr, folder);
        const QString name = c.endsAs;
        QStringList expected;
        for (auto it = design.begin(); it != design.end(); ++it) {
            if (!c.withPicture && it.key() == ".png")
                continue;
            expected << name + it.key();
            EXPECT_EQ(readTestFile(folder + "/" + name + it.key(), "<missing>"), it.value())
                << c.stop << " " << it.key().toStdString();
        }
        expected.sort();
        // The folder must hold exactly the expected files. For example, case {true, 2, "b"}
        // expects b.json, b.png and b.tvm, with no a files and no journal.
        EXPECT_EQ(filesIn(folder), expected) << c.withPicture << " " << c.stop;
        // Only a design with its picture is expected as a button; the picture-less cases check
        // just the files.
        if (c.withPicture) {
            ASSERT_EQ(list.designButtons().size(), 1);
            EXPECT_EQ(list.designButtons().at(0)->designName(), name);
        }
    }
}

TEST(DesignRenameRecovery, JournalNamingFilesOutsideTheFolderIsDropped)
{
    // The journal's from-name "../x" names x.json one level above the designs folder.
    const QString root = TestPaths::freshDir("outside");
    const QString folder = root + "/designs";
    QDir().mkpath(folder);
    writeTestFile(root + "/x.json", "outside");
    writeTestFile(DesignFiles::renameJournal(folder),
                  QJsonDocument(QJsonObject{{"from", "../x"}, {"to", "y"}}).toJson());
    LinkWidget list(nullptr, nullptr, folder);
    // The file outside the folder must be untouched, and the journal must be gone from the folder.
    EXPECT_EQ(readTestFile(root + "/x.json", "<missing>"), QByteArray("outside"));
    EXPECT_TRUE(filesIn(folder).isEmpty());
}
