#include "common/OMesh.h"
#include "common/meshfile/MeshFileReader.h"
#include "common/meshfile/ReadProblem.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <unistd.h>

using ZEL::MeshFileReader;
using ZEL::OMesh;
using ZEL::ReadProblem;

namespace {

int bytesTaken = 0;

void countBytesTaken(const QString&)
{
    ++bytesTaken;
}

// A file of the given size that takes no room on disk: nothing but a hole.
QString sparseFile(const QString& name, qint64 size)
{
    const QString path = QDir(TestPaths::freshDir(QStringLiteral("budget"))).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || ::ftruncate(file.handle(), size) != 0)
        return QString();
    return path;
}

QString smallObj()
{
    const QByteArray text = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 0 0 1\n"
                            "f 1 3 2\nf 1 2 4\nf 2 3 4\nf 1 4 3\n";
    const QString path = QDir(TestPaths::freshDir(QStringLiteral("budget"))).filePath("t.obj");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

}  // namespace

// A file over the budget is refused on its size before a byte is read,
// whatever its type: a sparse file one byte over the budget, which would
// take seconds and gigabytes to read, never reaches memory, and the message
// names its size.
TEST(MeshFileBudget, FileOverTheBudgetIsRefusedBeforeItIsRead)
{
    const std::size_t budget = MeshFileReader::byteBudget();
    ASSERT_GE(budget, std::size_t(256) << 20);
    MeshFileReader::setBytesTakenHook(countBytesTaken);
    for (const char* suffix : {"stl", "obj", "off", "ply", "om"}) {
        SCOPED_TRACE(suffix);
        const QString path
            = sparseFile(QStringLiteral("huge.") + QLatin1String(suffix), qint64(budget) + 1);
        ASSERT_FALSE(path.isEmpty());
        bytesTaken = 0;
        OMesh mesh;
        ReadProblem::Kind problem = ReadProblem::None;
        EXPECT_FALSE(MeshFileReader::read(path, mesh, &problem));
        EXPECT_EQ(problem, ReadProblem::TooLarge);
        EXPECT_EQ(bytesTaken, 0);
        EXPECT_EQ(mesh.n_vertices(), 0u);
        const QString message = ReadProblem::message(path, problem);
        EXPECT_TRUE(message.contains(QLocale().formattedDataSize(qint64(budget) + 1, 1)))
            << message.toStdString();
        QFile::remove(path);
    }
    MeshFileReader::setBytesTakenHook(nullptr);
}

// The budget's edge is exact: a file of the budget's size is read.
TEST(MeshFileBudget, FileOfTheBudgetsSizeIsRead)
{
    const QString path = smallObj();
    const std::size_t size = std::size_t(QFileInfo(path).size());
    OMesh mesh;
    ReadProblem::Kind problem = ReadProblem::Damaged;
    MeshFileReader::setByteBudget(size);
    EXPECT_TRUE(MeshFileReader::read(path, mesh, &problem));
    EXPECT_EQ(problem, ReadProblem::None);
    EXPECT_EQ(mesh.n_faces(), 4u);
    MeshFileReader::setByteBudget(size - 1);
    EXPECT_FALSE(MeshFileReader::read(path, mesh, &problem));
    EXPECT_EQ(problem, ReadProblem::TooLarge);
    MeshFileReader::setByteBudget(0);
    EXPECT_GE(MeshFileReader::byteBudget(), std::size_t(256) << 20);
}

// The message of a file too large names its size in the reader's words.
TEST(MeshFileBudget, TooLargeMessageNamesTheSize)
{
    QLocale::setDefault(QLocale::c());
    const QString path = sparseFile(QStringLiteral("big.stl"), 3LL << 30);
    ASSERT_FALSE(path.isEmpty());
    EXPECT_EQ(ReadProblem::message(path, ReadProblem::TooLarge),
              QStringLiteral("Could not open big.stl.\n"
                             "The file is too large to be read into memory: 3.0 GiB."));
    // No file, no size to name.
    EXPECT_EQ(ReadProblem::message(QStringLiteral("/nonexistent/x.stl"), ReadProblem::TooLarge),
              QStringLiteral("Could not open x.stl.\n") + ReadProblem::text(ReadProblem::TooLarge));
    QFile::remove(path);
    QLocale::setDefault(QLocale::system());
}
