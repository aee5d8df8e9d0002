#include "plugins/cagebox/designfile/DesignFile.h"

#include "plugins/cagebox/DesignFileTestSupport.h"
#include "plugins/cagebox/ManagerTestSupport.h"
#include "plugins/cagebox/core/QMesh.h"
#include "plugins/cagebox/designfile/DesignText.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>

#include <unistd.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

namespace {

// A design file of `records` extrusions of the box, each moved out.
QByteArray extrusions(int records)
{
    QByteArray text = "0 20\n~beginInfo\n";
    for (int i = 0; i < records; ++i)
        text += i % 2 == 0 ? QByteArray("e 0 1/") + QByteArray::number(i / 2 % 6) + " 0/0/0\n"
                           : QByteArray("e 1 1/") + QByteArray::number(5 + 4 * (i / 2 + 1))
                                 + " 0/0/0.01\n";
    return text + "~endInfo\n";
}

}  // namespace

// A design file of many records loads and applies in full.
TEST(CageDesignFileLimits, AFileOfManyRecordsLoadsAndApplies)
{
    const QString path = QDir(TestPaths::freshDir()).filePath("long.txt");
    writeFile(path, extrusions(20000));
    DesignContent design;
    QString error;
    ASSERT_TRUE(DesignFile::load(path, design, error)) << error.toStdString();
    EXPECT_EQ(design.records.size(), 20000);
    CageDesign d;
    d.manager.levels = -1;
    DesignFile::applyDesign(design, d.manager);
    EXPECT_EQ(d.manager.unfitRecords, 0);
    EXPECT_EQ(d.node->cage->n_vertices(), 8u + 4u * 10000);
}

// One record past the limit and the file is refused, with a message that
// says why, and the design in hand stays untouched; at the limit it loads.
TEST(CageDesignFileLimits, AFileOverTheRecordLimitIsRefusedWithAMessage)
{
    const QString path = QDir(TestPaths::freshDir()).filePath("over.txt");
    writeFile(path, extrusions(OperationManager::maxRecords + 1));
    DesignContent design;
    design.initSize = 7.0;
    QString error;
    EXPECT_FALSE(DesignFile::load(path, design, error));
    EXPECT_EQ(design.initSize, 7.0);
    EXPECT_EQ(error, QStringLiteral("The design file %1 has more than 100000 steps, more than any "
                                    "design made here; it was not loaded.")
                         .arg(QDir::toNativeSeparators(path)));
    bool tooMany = false;
    EXPECT_FALSE(DesignText::read(contentsOf(path), design, &tooMany));
    EXPECT_TRUE(tooMany);

    writeFile(path, extrusions(OperationManager::maxRecords));
    error.clear();
    EXPECT_TRUE(DesignFile::load(path, design, error)) << error.toStdString();
    EXPECT_EQ(design.records.size(), OperationManager::maxRecords);
    EXPECT_TRUE(DesignText::read(contentsOf(path), design, &tooMany));
    EXPECT_FALSE(tooMany);
}

// A file larger than any design could be is refused on its size, before a
// byte is read: a sparse gigabyte costs nothing, and the message names its
// size.
TEST(CageDesignFileLimits, AFileLargerThanAnyDesignIsRefusedOnItsSize)
{
    const QString path = QDir(TestPaths::freshDir()).filePath("huge.txt");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(::ftruncate(file.handle(), 1LL << 30), 0);
    }
    QLocale::setDefault(QLocale::c());
    DesignContent design;
    QString error;
    EXPECT_FALSE(DesignFile::load(path, design, error));
    EXPECT_TRUE(error.startsWith(
        QStringLiteral("The design file %1 is 1.0 GiB").arg(QDir::toNativeSeparators(path))))
        << error.toStdString();
    QLocale::setDefault(QLocale::system());
    QFile::remove(path);
}
