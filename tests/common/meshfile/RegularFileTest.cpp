#include "common/meshfile/LibraryStl.h"
#include "common/meshfile/RegularFile.h"
#include "common/meshfile/RegularPicture.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/OtherAccount.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"

#include <OpenMesh/Core/Mesh/TriMesh_ArrayKernelT.hh>

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QTextStream>

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

using namespace ZEL;

namespace {

// Every way the program opens a file by name for reading, each answering
// whether it got the file's content.
const struct Reader {
    const char* what;
    std::function<bool(const QString&)> read;
} kReaders[] = {
    {"RegularFile", [](const QString& p) { return RegularFile(p).isOpen(); }},
    {"RegularFile::open",
     [](const QString& p) {
         QFile file;
         return RegularFile::open(file, p, 1 << 20, QIODevice::ReadOnly | QIODevice::Text)
                    == ReadProblem::None
                && file.isOpen();
     }},
    {"FileBytes", [](const QString& p) { return FileBytes(p).isOpen(); }},
    {"RegularPicture", [](const QString& p) { return !RegularPicture::read(p).isNull(); }},
    {"LibraryStl",
     [](const QString& p) {
         OpenMesh::TriMesh_ArrayKernelT<> mesh;
         return LibraryStl::read(p, mesh) && mesh.n_faces() > 0;
     }},
};

}  // namespace

// Each reader takes a regular file of its kind, and refuses a pipe (without
// waiting for a writer), a device and a folder in its place.
TEST(RegularFile, EveryReaderTakesARegularFileAndRefusesAnythingElse)
{
    const QString dir = TestPaths::freshDir();
    // One file that every reader takes: a picture is not a mesh, so each
    // reader gets a file of its own kind.
    const QString picture = dir + QStringLiteral("/dot.png");
    QImage dot(3, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    ASSERT_TRUE(dot.save(picture));
    const QString stl = dir + QStringLiteral("/one.stl");
    writeTestFile(stl, "solid t\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                   "vertex 0 1 0\nendloop\nendfacet\nendsolid t\n");

    const QString home = TestPaths::freshDir();
    const auto others = nonRegularFiles(home, QStringLiteral("png"));
    for (const Reader& r : kReaders) {
        const QString own = QString::fromLatin1(r.what) == QLatin1String("LibraryStl") ? stl : picture;
        EXPECT_TRUE(r.read(own)) << r.what;
        EXPECT_FALSE(r.read(dir + QStringLiteral("/absent.png"))) << r.what;
        for (const auto& other : others)
            EXPECT_FALSE(r.read(other.second)) << r.what << ": " << other.first.toStdString();
    }
}

// The QFile handed the descriptor reads the file from its start, in text
// mode too, and is closed when it is; the problem names why a file is not
// opened, a size above the bound included.
TEST(RegularFile, OpenHandsTheCheckedFileToAQFile)
{
    const QString dir = TestPaths::freshDir();
    const QString path = dir + QStringLiteral("/lines.txt");
    writeTestFile(path, "one\r\ntwo\r\n");
    {
        QFile file;
        ASSERT_EQ(RegularFile::open(file, path, 64, QIODevice::ReadOnly | QIODevice::Text),
                  ReadProblem::None);
        EXPECT_EQ(file.readAll(), QByteArray("one\ntwo\n"));
    }
    const struct {
        QString path;
        std::size_t max;
        ReadProblem::Kind problem;
    } cases[] = {
        {path, 9, ReadProblem::TooLarge},
        {dir + QStringLiteral("/absent"), 64, ReadProblem::Missing},
        {dir, 64, ReadProblem::NotRegular},
    };
    for (const auto& c : cases) {
        QFile file;
        EXPECT_EQ(RegularFile::open(file, c.path, c.max), c.problem) << c.path.toStdString();
        EXPECT_FALSE(file.isOpen());
    }
}

// Only a file of the user's own that no one else may read or write counts
// as private.
TEST(RegularFile, PrivateOnlyWhenNoOneElseMayUseIt)
{
    const QString dir = TestPaths::freshDir();
    const QString path = dir + QStringLiteral("/secret");
    writeTestFile(path, "x");
    const QByteArray name = QFile::encodeName(path);
    const struct {
        mode_t mode;
        bool isPrivate;
    } cases[] = {{0600, true}, {0400, true}, {0640, false}, {0604, false}, {0620, false}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(name.constData(), c.mode), 0);
        EXPECT_EQ(RegularFile(path).isPrivate(), c.isPrivate) << std::oct << c.mode;
    }
    if (!OtherAccount::available())
        return;
    ASSERT_EQ(::chmod(name.constData(), 0600), 0);
    ASSERT_EQ(::chown(name.constData(), OtherAccount::kId, OtherAccount::kId), 0);
    EXPECT_FALSE(RegularFile(path).isPrivate());
}
