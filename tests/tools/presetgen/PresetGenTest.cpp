// The preset generator writes the library the program ships: a run into an
// empty folder gives every shipped preset again, each mesh a closed binary
// STL byte for byte the same as the shipped one, each picture 100 x 100.

#include "tests/support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>

#include <cstring>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
            const QByteArray stl = readAll(made);
            ASSERT_GE(stl.size(), 84);
            quint32 triangles = 0;
            std::memcpy(&triangles, stl.constData() + 80, 4);
            EXPECT_GT(triangles, 0u);
            EXPECT_EQ(qint64(stl.size()), 84 + 50 * qint64(triangles));
            EXPECT_TRUE(stl == readAll(shipped + "/" + name));
        } else {
            const QImage picture(made);
            EXPECT_EQ(picture.size(), QSize(100, 100));
        }
    }
}
