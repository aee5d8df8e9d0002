/*
 * Tests the design file layer. DesignFile::designPath and namesPicture turn a chosen file name
 * into the design's text file. save and load give a reason that names the file when they fail, and
 * load refuses anything but a regular file without touching the content passed in. Most tests
 * build a cage through a CageDesign's manager, save designOf(manager), load it back and pass the
 * content to applyDesign on another manager. The resulting cage and subdivided surface are then
 * compared with expectSameCage. A header-only file changes the size but keeps the records in
 * place, and records that do not fit the cage are counted in unfitRecords while the box stays as
 * generated.
 */
#include "plugins/cagebox/designfile/DesignFile.h"

#include "common/meshfile/ReadProblem.h"
#include "plugins/cagebox/DesignFileTestSupport.h"
#include "plugins/cagebox/ManagerTestSupport.h"
#include "plugins/cagebox/designfile/DesignText.h"
#include "support/NonRegularFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace ZEL;
using namespace ZEL::CageModeling;

TEST(CageDesignFile, DesignPathReplacesOnlyTheFileNamesSuffix)
{
    const struct {
        const char* chosen;
        const char* design;
    } cases[] = {
        {"x.png", "x.txt"},
        {"/home/u/My.Designs/robot.png", "/home/u/My.Designs/robot.txt"},
        {"/home/u/My.Designs/robot", "/home/u/My.Designs/robot.txt"},
        {"/home/u/My.Designs/robot.txt", "/home/u/My.Designs/robot.txt"},
        {"rel/a.b.jpg", "rel/a.b.txt"},
        {"./saves/x.png", "./saves/x.txt"},
    };
    // Only the file name's last suffix is swapped. "rel/a.b.jpg" keeps "a.b" and becomes
    // "a.b.txt", a dot in a folder such as "My.Designs" is left alone, and a name without a suffix
    // just gains ".txt".
    for (const auto& c : cases)
        EXPECT_EQ(DesignFile::designPath(QString::fromUtf8(c.chosen)), QString::fromUtf8(c.design));

    // Picture suffixes match in any case, as "x.PNG" shows. A bare trailing dot, or a dotted
    // folder over a suffix-less name, does not make a picture.
    for (const char* picture : {"x.png", "x.PNG", "/a/b.c/x.jpg", "x.bmp", "x.jpeg"})
        EXPECT_TRUE(DesignFile::namesPicture(QString::fromLatin1(picture))) << picture;
    for (const char* other : {"x.txt", "x", "/a/My.Designs/robot", "x.", "x.obj"})
        EXPECT_FALSE(DesignFile::namesPicture(QString::fromLatin1(other))) << other;
}

TEST(CageDesignFile, SavingIsWholeOrNothingAndFailuresSayWhy)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    DesignContent design;
    design.initType = 0;
    design.initSize = 12.0;
    const QString path = dir.filePath("My.Designs/box.txt");
    ASSERT_TRUE(QDir(dir.path()).mkpath("My.Designs"));
    QString error;
    ASSERT_TRUE(DesignFile::save(path, design, error)) << error.toStdString();
    // With no records, the saved text is the header line of type and size plus an empty info
    // block.
    EXPECT_EQ(contentsOf(path), QByteArray("0 12\n~beginInfo\n~endInfo\n"));

    // A folder that is a file: nothing can be written, and the reason is
    // given.
    writeFile(dir.filePath("plain"), "x");
    error.clear();
    // "plain" is a file, so nothing can be created beneath it. The failure message must still name
    // box.txt.
    EXPECT_FALSE(DesignFile::save(dir.filePath("plain/box.txt"), design, error));
    EXPECT_TRUE(error.contains("box.txt")) << error.toStdString();

    DesignContent loaded;
    error.clear();
    EXPECT_FALSE(DesignFile::load(dir.filePath("missing.txt"), loaded, error));
    EXPECT_TRUE(error.contains("missing.txt")) << error.toStdString();
    // The text is well formed apart from a header of type 3, and load refuses it with a non-empty
    // reason.
    writeFile(dir.filePath("other.txt"), "3 20\n~beginInfo\n~endInfo\n");
    error.clear();
    EXPECT_FALSE(DesignFile::load(dir.filePath("other.txt"), loaded, error));
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(DesignFile::load(path, loaded, error));
    EXPECT_EQ(loaded.initType, 0);
    EXPECT_EQ(loaded.initSize, 12.0);
}

// A pipe or a device given as a design file is refused at once, with the
// reason, instead of hanging the dialog; the design stays untouched.
TEST(CageDesignFile, OnlyRegularFilesAreLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Each entry pairs a label for the trace with the path of a pipe, device or other non-regular
    // file to open.
    for (const auto& name : nonRegularFiles(dir.path(), QStringLiteral("txt"))) {
        SCOPED_TRACE(name.first.toStdString());
        DesignContent design;
        // These values act as sentinels: a refused load must leave them as set here.
        design.initType = 2;
        design.initSize = 7.0;
        QString error;
        EXPECT_FALSE(DesignFile::load(name.second, design, error));
        EXPECT_TRUE(error.contains(QFileInfo(name.second).fileName())) << error.toStdString();
        EXPECT_TRUE(error.contains(ReadProblem::text(ReadProblem::NotRegular)))
            << error.toStdString();
        EXPECT_EQ(design.initType, 2);
        EXPECT_EQ(design.initSize, 7.0);
    }
}

TEST(CageDesignFile, ADesignSavedAndLoadedReplaysToTheSameCage)
{
    CageDesign d;
    d.manager.initType = 0;
    d.manager.setInitSize(30.0);
    d.manager.addRecord(makeRecord(0, 0, 1, 0));
    d.manager.addRecord(makeRecord(0, 1, 1, 9, 0.1, 0.2, 0.3));
    d.manager.addRecord(makeRecord(1, 0, 4, 2, -0.25, 0.125, 0.5));
    d.manager.addRecord(makeRecord(1, 0, 2, 5, 0.0, 0.3, 0.0));
    d.manager.addRecord(makeRecord(1, 0, 1, 3, 0.05, 0.0, -0.05));
    d.manager.replayAll();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("design.txt");
    QString error;
    ASSERT_TRUE(DesignFile::save(path, DesignFile::designOf(d.manager), error));
    const QByteArray text = contentsOf(path);
    // setInitSize(30.0) shows in the header as "0 30", and the first record written is the
    // extrusion of face 0.
    EXPECT_TRUE(text.startsWith("0 30\n~beginInfo\ne 0 1/0 ")) << text.constData();

    CageDesign fresh;
    // This record must be gone after applyDesign, so a file's history replaces the manager's
    // instead of extending it; historySize of 5 checks that.
    fresh.manager.addRecord(makeRecord(0, 0, 1, 2));  // replaced by the file's
    DesignContent loaded;
    ASSERT_TRUE(DesignFile::load(path, loaded, error));
    DesignFile::applyDesign(loaded, fresh.manager);
    EXPECT_EQ(fresh.manager.initType, 0);
    EXPECT_EQ(fresh.manager.initSize(), 30.0);
    EXPECT_EQ(fresh.manager.historySize(), 5);
    // Applying a file also leaves nothing to redo.
    EXPECT_TRUE(fresh.manager.isRedoEmpty());
    EXPECT_EQ(fresh.manager.unfitRecords, 0);
    expectSameCage(*d.node->cage, *fresh.node->cage);
    expectSameCage(*d.node->surface, *fresh.node->surface);
}

TEST(CageDesignFile, AFileWithoutHistoryKeepsTheHistoryInPlace)
{
    CageDesign d;
    d.manager.addRecord(makeRecord(0, 0, 1, 0));
    d.manager.addRecord(makeRecord(0, 1, 1, 9, 0, 0, 0.5));
    DesignContent header;
    // Without a ~beginInfo block the content carries no records. applyDesign then keeps the two
    // records in place and only changes the size to 40.
    ASSERT_TRUE(DesignText::read("0 40\n", header));
    DesignFile::applyDesign(header, d.manager);
    EXPECT_EQ(d.manager.initType, 0);
    EXPECT_EQ(d.manager.initSize(), 40.0);
    EXPECT_EQ(d.manager.historySize(), 2);
    EXPECT_EQ(d.node->cage->n_faces(), 10u);

    // The same two records replayed from scratch at size 40 give the cage the header-only apply
    // must match.
    CageDesign expected;
    expected.manager.initType = 0;
    expected.manager.setInitSize(40.0);
    expected.manager.addRecord(makeRecord(0, 0, 1, 0));
    expected.manager.addRecord(makeRecord(0, 1, 1, 9, 0, 0, 0.5));
    expected.manager.replayAll();
    expectSameCage(*expected.node->cage, *d.node->cage);
}

TEST(CageDesignFile, EveryKindOfRecordReplaysTheSameCageFromAFileAsFromTheRecordList)
{
    CageDesign d;
    d.manager.initType = 0;
    d.manager.newDesign();
    script(d);
    d.manager.replayAll();
    ASSERT_EQ(d.manager.unfitRecords, 0);

    // Through the record list a model carries...
    CageDesign listed;
    listed.manager.readDesignRecords(d.written());
    // ...and through a design file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("My.Designs/robot.txt");
    ASSERT_TRUE(QDir(dir.path()).mkpath("My.Designs"));
    QString error;
    ASSERT_TRUE(DesignFile::save(path, DesignFile::designOf(d.manager), error));
    const QByteArray text = contentsOf(path);
    // Each sample is one record kind in its own file syntax. The last one is the ~beginSpoints
    // block that carries the free split's points under their key.
    for (const char* line : {"\nsp -1 1/3 5.0000000000000000e-01\n", "\nsm 1 2/3 0\n", "\nd 1/1\n",
                             "\n~beginSpoints\nkey 5\np 3/0 0 "})
        EXPECT_TRUE(text.contains(line)) << line;
    CageDesign loaded;
    DesignContent content;
    ASSERT_TRUE(DesignFile::load(path, content, error));
    DesignFile::applyDesign(content, loaded.manager);

    // The record list and the design file must each reproduce the history length, the split-point
    // keys, the cage and the subdivided surface of the design they came from.
    for (const CageDesign* other : {&listed, &loaded}) {
        EXPECT_EQ(other->manager.unfitRecords, 0);
        EXPECT_EQ(other->manager.historySize(), d.manager.historySize());
        EXPECT_EQ(other->manager.splitPoints.keys(), d.manager.splitPoints.keys());
        expectSameCage(*d.node->cage, *other->node->cage);
        expectSameCage(*d.node->surface, *other->node->surface);
    }
    // A save and load round trip gives back the record list text unchanged.
    EXPECT_EQ(loaded.written(), d.written());

    // Undo and redo of the loaded design come back to the same cage.
    while (!loaded.manager.isHistoryEmpty())
        loaded.manager.undo();
    while (!loaded.manager.isRedoEmpty())
        loaded.manager.redo();
    expectSameCage(*d.node->cage, *loaded.node->cage);
}

TEST(CageDesignFile, StepsThatDoNotFitTheCageChangeNothing)
{
    // The texts cover free splits with no points, with one point, and with points whose half-edges
    // lie outside the face, plus elements beyond the cage and offsets that are not numbers.
    const char* const texts[] = {
        // A free split without its points, with one point, with points of
        // half-edges outside its face.
        "1 20\n~beginInfo\nsp -1 1/0 5e-1\n~endInfo\n",
        "1 20\n~beginInfo\nsp -1 1/0 5e-1\n~endInfo\n~beginSpoints\nkey 0\np 0/0 1 0/0/0 0\n"
        "~endSpoints\n",
        "1 20\n~beginInfo\nsp -1 1/0 5e-1\n~endInfo\n~beginSpoints\nkey 0\np 0/0 1 0/0/0 40\n"
        "p 0/2 1 0/0/0 41\n~endSpoints\n",
        // Elements beyond the cage, offsets that are no numbers.
        "1 20\n~beginInfo\nd 1/6\nm 1 2/12 0\nsm 1 4/-1 0\nt 4/0 nan/0/0\ne 0 1/2147483647 0/0/0\n"
        "~endInfo\n",
    };
    for (const char* text : texts) {
        DesignContent content;
        // Every text parses, so refusal happens only when the records are applied, not when they
        // are read.
        ASSERT_TRUE(DesignText::read(text, content)) << text;
        CageDesign d;
        DesignFile::applyDesign(content, d.manager);
        // Unfit records still enter the history, one per record. Since all are unfit, the count
        // equals historySize, and the cage keeps its 6 faces, 8 vertices and upper corner (0.5,
        // 0.5, 0.5).
        EXPECT_EQ(d.manager.unfitRecords, d.manager.historySize()) << text;
        EXPECT_GT(d.manager.unfitRecords, 0) << text;
        EXPECT_EQ(d.node->cage->n_faces(), 6u) << text;
        EXPECT_EQ(d.node->cage->n_vertices(), 8u) << text;
        EXPECT_EQ(boxOf(*d.node->cage).upper, Vec3(0.5, 0.5, 0.5)) << text;
    }
}
