/*
 * Tests how a design's history is written to and read back from text lines: a header of primitive
 * type, record count and size, then one letter-tagged line per record. Each test builds a
 * CageDesign, feeds lines to readDesignRecords, and checks the manager's history, counters and
 * cage, or compares written() with the lines read.
 */
#include "CageTestSupport.h"
#include "ManagerTestSupport.h"

#include <gtest/gtest.h>

using namespace ZEL;
using namespace ZEL::CageModeling;

TEST(CageRecordList, AFreshDesignIsTheSphereOfSizeTwenty)
{
    CageDesign d;
    // The header reads as type 1, no records, size 20.
    EXPECT_EQ(d.written(), QStringList({"1 0 20"}));
    EXPECT_EQ(d.manager.initType, 1);
    EXPECT_TRUE(d.manager.isHistoryEmpty());
    EXPECT_EQ(d.node->cage->n_faces(), 6u);
    // At size 20 the cage spans the unit box, so its upper corner is at 0.5.
    EXPECT_EQ(boxOf(*d.node->cage).upper, Vec3(0.5, 0.5, 0.5));
    EXPECT_EQ(d.node->surface->n_faces(), 384u);

    // An empty list keeps the primitive and its size.
    d.manager.readDesignRecords({});
    EXPECT_EQ(d.written(), QStringList({"1 0 20"}));
}

TEST(CageRecordList, WriteReadWriteGivesTheSameLines)
{
    CageDesign d;
    d.manager.initType = 2;
    // The header shows this with six significant digits, as 37.1235.
    d.manager.setInitSize(37.123456789);
    d.manager.addRecord(makeRecord(0, 0, 1, 3));
    d.manager.addRecord(makeRecord(0, 1, 1, 9, 0.1234567, -1e-9, 123456789.0));
    d.manager.addRecord(makeRecord(1, 0, 4, 2, 1.0 / 3.0, 0, -2.5));
    d.manager.addRecord(makeRecord(2, 1, 2, 5, 0, 0, 0, 1.9));
    d.manager.addRecord(makeRecord(3, 1, 2, 4, 0, 0, 0, 0.25));
    d.manager.addRecord(makeRecord(3, -1, 1, 2, 0, 0, 0, 0.5));
    CageSplitPoint p0;
    p0.x = 0.5;
    p0.y = 0.25;
    p0.z = -0.5;
    p0.element = 2;
    p0.facePosition = 0;
    p0.halfedge = 4;
    CageSplitPoint p1 = p0;
    p1.facePosition = 2;
    p1.halfedge = 11;
    p1.onVertex = true;
    // The points attach to the record added just before, the free split at history index 5, as the
    // read-back below checks.
    d.manager.setSplitPoints({p0, p1});
    d.manager.addRecord(makeRecord(4, 0, 1, 1));
    d.manager.addRecord(makeRecord(5, 1, 4, 7, 0, 0, 0, 1));

    const QStringList first = d.written();
    ASSERT_EQ(first.size(), 9);
    // The 8 is the record count; the header plus eight record lines gives nine lines.
    EXPECT_EQ(first[0], "2 8 37.1235");
    EXPECT_EQ(first[1], "e 0 1 3 0 0 0");
    // Values keep six significant digits, using an exponent where needed: 123456789 becomes
    // 1.23457e+08.
    EXPECT_EQ(first[2], "e 1 1 9 0.123457 -1e-09 1.23457e+08");
    // The record's 1.9 is written as 1, and its zero x, y, z are left out.
    EXPECT_EQ(first[4], "m 1 2 5 1");
    // Each point is written as x, y, z, face position, half-edge and on-vertex flag.
    EXPECT_EQ(first[6], "s 1 2 0.5 0.5 0.25 -0.5 0 4 0 0.5 0.25 -0.5 2 11 1");
    EXPECT_EQ(first[7], "d 1 1");

    CageDesign again;
    again.manager.readDesignRecords(first);
    // The first output is already rounded, so reading and writing it again gives the same text.
    EXPECT_EQ(again.written(), first);
    EXPECT_TRUE(again.manager.isRedoEmpty());
    // The free split keeps both points under its own index.
    ASSERT_TRUE(again.manager.splitPoints.contains(5));
    const QList<CageSplitPoint> points = again.manager.splitPoints.value(5);
    ASSERT_EQ(points.size(), 2);
    EXPECT_EQ(points[1].facePosition, 2);
    EXPECT_EQ(points[1].halfedge, 11);
    EXPECT_TRUE(points[1].onVertex);
    // A point's element is not among its written fields, yet it reads back as 2, the record's
    // index.
    EXPECT_EQ(points[0].element, 2);
}

TEST(CageRecordList, LinesThatAreNotRecordsAreSkippedAndCounted)
{
    const QStringList list = {
        "0 5 20",
        "e 0 1 3 0 0 0",
        "e 0 1 3 0 0",  // one field short
        "",  // empty
        "x 1 2 3",  // unknown letter
        QString::fromUtf8("\xe4\xb8\xad 1 2"),  // beyond Latin-1
        "t 1 2 0.5 0 0",
        "d 1 2 3",  // one field too many
        "s 2 4 0.5",
        "e  0 1 3 0 0 0",  // a double space makes an empty field
        "g 1 4 3 0",
    };
    CageDesign d;
    d.manager.readDesignRecords(list);
    QList<CageOperationRecord> records;
    d.manager.historyRecords(records);
    // The header is consumed, four lines become records and the other six count as skipped.
    ASSERT_EQ(records.size(), 4);
    EXPECT_EQ(records[0].type, CageOperationRecord::Extrude);
    EXPECT_EQ(records[1].type, CageOperationRecord::Translate);
    EXPECT_EQ(records[1].x, 0.5);
    EXPECT_EQ(records[2].type, CageOperationRecord::Split);
    // A split line with no points reads back as mode 1.
    EXPECT_EQ(records[2].mode, 1);
    EXPECT_EQ(records[3].type, CageOperationRecord::Merge);
    EXPECT_EQ(d.manager.skippedLines, 6);
    // The header's count of 5 does not match the four records, and that causes no skip.
    EXPECT_EQ(d.manager.initType, 0);
}

TEST(CageRecordList, FirstLineBoundsTypeAndSize)
{
    const struct {
        const char* line;
        int type;
        double size;
    } cases[] = {
        {"1 0 0.05", 1, 20.0}, {"7 0 nan", 1, 20.0}, {"-1 0 inf", 1, 20.0}, {"2 0 35.5", 2, 35.5},
        {"0 0", 0, 12.0},      {"2 0 1e1", 2, 10.0}, {"1 0 0.1", 1, 0.1},   {"x 0 -5", 0, 20.0},
    };
    // 0.05, nan and inf fall back to 20, not the 12 set below; types 7 and -1 become 1, an
    // unreadable type becomes 0, and a missing size keeps 12.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        CageDesign d;
        d.manager.setInitSize(12.0);
        d.manager.readDesignRecords({c.line});
        EXPECT_EQ(d.manager.initType, c.type);
        EXPECT_DOUBLE_EQ(d.manager.initSize(), c.size);
        // The cage scales with the size: 35.5 gives an upper corner of 0.5 * 35.5 / 20 = 0.8875.
        EXPECT_NEAR(boxOf(*d.node->cage).upper[0], 0.5 * c.size / 20.0, 1e-12);
    }
}

TEST(CageRecordList, RecordsThatDoNotFitTheCageChangeNothingAndWriteBack)
{
    const QStringList list = {
        "1 7 20",
        "e 0 1 6 0 0 0",  // face 6 of 6
        "t 2 -1 1 0 0",  // negative edge
        "t 4 8 1 0 0",  // vertex 8 of 8
        "t 1 0 nan 0 0",  // not a number
        "s 1 0 0.5 0 0 0 0 0 0 0 0 0 9 0 0",  // second point beyond the face
        "s 1 0 0.5 0 0 0 2 99999999 0 0 0 0 1 2 0",  // half-edge far outside
        "m 1 3 0 1",  // no such pick type
    };
    CageDesign d;
    d.manager.readDesignRecords(list);
    // All seven lines parse into the history, but none applies to the six-face cube.
    EXPECT_EQ(d.manager.historySize(), 7);
    EXPECT_EQ(d.manager.unfitRecords, 7);
    EXPECT_EQ(d.manager.skippedLines, 0);
    EXPECT_EQ(d.node->cage->n_faces(), 6u);
    // Unfit records are written back unchanged, header included.
    EXPECT_EQ(d.written(), list);
}
