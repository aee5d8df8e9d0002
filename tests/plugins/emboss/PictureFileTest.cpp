#include "ReliefFixtures.h"

#include "plugins/emboss/relief/PictureFile.h"
#include "support/NonRegularFiles.h"
#include "support/TerminalCapture.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ZEL;

namespace {

QString fileWith(const QString& name, const QByteArray& bytes)
{
    const QString path = QDir(TestPaths::freshDir(QStringLiteral("picture"))).filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

}  // namespace

TEST(PictureFile, ReadsPicturesAndRefusesWhatIsNoneWithTheReason)
{
    const QImage small
        = ReliefFixtures::picture(5, 3, [](int x, int y) { return QColor(x, y, 9); });
    const QString png = ReliefFixtures::savePicture(small, "small.png");
    const QString jpg = ReliefFixtures::savePicture(small, "small.jpg");
    // A PNG under a name that says otherwise is still read by its content.
    const QString named = ReliefFixtures::savePicture(small, "small.png");
    const QString misnamed = named.left(named.size() - 3) + "bmp";
    ASSERT_TRUE(QFile::rename(named, misnamed));

    struct Case {
        const char* what;
        QString path;
        ReadProblem::Kind problem;
    };
    const Case cases[] = {
        {"png", png, ReadProblem::None},
        {"jpg", jpg, ReadProblem::None},
        {"png named .bmp", misnamed, ReadProblem::None},
        {"missing", TestPaths::freshDir() + "/none.png", ReadProblem::Missing},
        {"empty", fileWith("empty.png", QByteArray()), ReadProblem::Empty},
        {"text", fileWith("text.png", "not a picture at all"), ReadProblem::Damaged},
        {"cut short",
         fileWith("cut.png",
                  [&] {
                      QFile f(png);
                      f.open(QIODevice::ReadOnly);
                      return f.read(20);
                  }()),
         ReadProblem::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PictureFile read = PictureFile::read(c.path);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.picture.isNull(), c.problem != ReadProblem::None);
        if (c.problem == ReadProblem::None)
            EXPECT_EQ(read.picture.size(), QSize(5, 3));
    }
}

// Text under a picture's name is refused by its first bytes: no decoder
// gets to print its complaint on the terminal.
TEST(PictureFile, TextUnderAPicturesNameIsRefusedWithoutATerminalLine)
{
    for (const char* name : {"notes.png", "notes.jpg", "notes.jpeg", "notes.bmp", "notes.gif"}) {
        SCOPED_TRACE(name);
        const QString path = fileWith(QString::fromLatin1(name), "not a picture at all\n");
        const TerminalCapture terminal;
        EXPECT_EQ(PictureFile::read(path).problem, ReadProblem::Damaged);
        EXPECT_EQ(terminal.text().toStdString(), "");
    }
}

// A PNG cut short anywhere after its header (a download broken off) is
// refused as damaged, and the decoder, which would print its complaint on
// the terminal, is not asked; the whole file still reads.
TEST(PictureFile, PngCutShortIsRefusedWithoutATerminalLine)
{
    const QString whole = ReliefFixtures::savePicture(ReliefFixtures::picture(
        64, 64, [](int x, int y) { return QColor(x * 4, y * 4, (x * y) % 256); }));
    QFile file(whole);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_GT(bytes.size(), 100);

    struct Case {
        const char* what;
        int keep;
        ReadProblem::Kind problem;
    };
    const Case cases[] = {
        {"header chunk only", 33, ReadProblem::Damaged},
        {"within the pixel data", bytes.size() / 2, ReadProblem::Damaged},
        {"closing chunk cut", bytes.size() - 1, ReadProblem::Damaged},
        {"closing chunk missing", bytes.size() - 12, ReadProblem::Damaged},
        {"whole", bytes.size(), ReadProblem::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = fileWith(QStringLiteral("cut.png"), bytes.left(c.keep));
        const TerminalCapture terminal;
        const PictureFile read = PictureFile::read(path);
        EXPECT_EQ(read.problem, c.problem);
        EXPECT_EQ(read.picture.isNull(), c.problem != ReadProblem::None);
        EXPECT_EQ(terminal.text().toStdString(), "");
    }
}

// A pipe without a writer, an endless device or a folder is refused before
// a byte is read, instead of blocking or filling memory.
TEST(PictureFile, OnlyRegularFilesAreRead)
{
    for (const auto& name : nonRegularFiles(TestPaths::freshDir(), QStringLiteral("png"))) {
        SCOPED_TRACE(name.first.toStdString());
        const PictureFile read = PictureFile::read(name.second);
        EXPECT_EQ(read.problem, ReadProblem::NotRegular);
        EXPECT_TRUE(read.picture.isNull());
    }
}

// The size a picture states is checked before anything is decoded: a file
// of a few hundred bytes that claims 30000 x 30000 pixels is refused with
// that size, and the budget's edge is exact.
TEST(PictureFile, StatedSizeOverThePixelBudgetIsRefusedBeforeDecoding)
{
    const PictureFile huge = PictureFile::read(ReliefFixtures::pngStating(30000, 30000));
    EXPECT_EQ(huge.problem, ReadProblem::TooLarge);
    EXPECT_EQ(huge.statedSize, QSize(30000, 30000));
    EXPECT_TRUE(huge.picture.isNull());
    EXPECT_EQ(PictureFile::read(ReliefFixtures::pngStating(8193, 8192)).problem,
              ReadProblem::TooLarge);

    const QString picture = ReliefFixtures::savePicture(
        ReliefFixtures::picture(100, 50, [](int, int) { return QColor(1, 2, 3); }));
    EXPECT_EQ(PictureFile::read(picture, 5000).problem, ReadProblem::None);
    const PictureFile over = PictureFile::read(picture, 4999);
    EXPECT_EQ(over.problem, ReadProblem::TooLarge);
    EXPECT_EQ(over.statedSize, QSize(100, 50));
}

// A picture within the pixel budget whose side is longer than the decoder
// takes is refused for its size, which is named, not taken for a damaged
// file; a side at the decoder's limit is still taken.
TEST(PictureFile, SideLongerThanTheDecoderTakesIsNamedNotDamaged)
{
    struct Case {
        QSize stated;
        bool tooLong;
    };
    for (const Case& c : {Case {QSize(1, 60000000), true}, Case {QSize(60000000, 1), true},
                          Case {QSize(PictureFile::kLongestSide + 1, 2), true},
                          Case {QSize(2, PictureFile::kLongestSide), false}}) {
        SCOPED_TRACE(c.stated.width());
        SCOPED_TRACE(c.stated.height());
        const PictureFile read
            = PictureFile::read(ReliefFixtures::pngStating(c.stated.width(), c.stated.height()));
        EXPECT_TRUE(read.picture.isNull());
        EXPECT_EQ(read.statedSize, c.stated);
        EXPECT_EQ(read.sideTooLong(), c.tooLong);
        // Within the budget, the short side passes the header and fails
        // only as it decodes: the stub holds no such rows.
        EXPECT_EQ(read.problem, c.tooLong ? ReadProblem::TooLarge : ReadProblem::Damaged);
    }
}
