// The preset generator writes the library the program ships: a run into an
// empty folder gives every shipped preset again, each mesh a closed binary
// STL byte for byte the same as the shipped one, each picture 100 x 100 and
// the same as the shipped one but for rounding.

#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// The files of the generator's folders below root, relative to root.
QStringList presetFiles(const QString& root)
{
    QStringList files;
    for (const char* folder : {"Geometric", "Numbers", "Letters", "Symbols", "Robots"}) {
        QDirIterator it(root + "/" + folder, {"*.stl", "*.png"}, QDir::Files);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
    }
    files.sort();
    return files;
}

// How far apart two pictures are: the largest difference of one channel
// (alpha, red, green, blue) at one pixel; -1 when their sizes differ.
int pictureDistance(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return -1;
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    int largest = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const QRgb* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            largest = std::max({largest, std::abs(qAlpha(p[col]) - qAlpha(q[col])),
                                std::abs(qRed(p[col]) - qRed(q[col])),
                                std::abs(qGreen(p[col]) - qGreen(q[col])),
                                std::abs(qBlue(p[col]) - qBlue(q[col]))});
    }
    return largest;
}

// A picture drawn again may differ from the shipped one by rounding, a unit
// or two in a channel; a picture turned over, mirrored or drawn in another
// colour differs by far more.
constexpr int kPictureTolerance = 2;

}  // namespace

TEST(PresetGenerator, WritesTheShippedLibrary)
{
    const QString out = TestPaths::freshDir("presets");
    QProcess run;
    run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    run.start(QStringLiteral(TARVO_PRESETGEN_EXE), {out});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardOutput().toStdString();

    const QString shipped = QStringLiteral(TARVO_PRESET_LIBRARY);
    const QStringList expected = presetFiles(shipped);
    ASSERT_GT(expected.size(), 50);
    EXPECT_EQ(presetFiles(out), expected);

    for (const QString& name : expected) {
        SCOPED_TRACE(name.toStdString());
        const QString made = out + "/" + name;
        if (name.endsWith(".stl")) {
            const QByteArray stl = readTestFile(made);
            ASSERT_GE(stl.size(), 84);
            quint32 triangles = 0;
            std::memcpy(&triangles, stl.constData() + 80, 4);
            EXPECT_GT(triangles, 0u);
            EXPECT_EQ(qint64(stl.size()), 84 + 50 * qint64(triangles));
            EXPECT_TRUE(stl == readTestFile(shipped + "/" + name));
        } else {
            const QImage picture(made);
            EXPECT_EQ(picture.size(), QSize(100, 100));
            const QImage original(shipped + "/" + name);
            ASSERT_FALSE(original.isNull());
            const int distance = pictureDistance(picture, original);
            EXPECT_GE(distance, 0);
            EXPECT_LE(distance, kPictureTolerance);
            // The comparison tells the shipped picture from itself turned
            // upside down or mirrored.
            for (const QImage& turned : {original.mirrored(false, true), original.mirrored(true, false)})
                EXPECT_GT(pictureDistance(turned, original), kPictureTolerance);
        }
    }
}
