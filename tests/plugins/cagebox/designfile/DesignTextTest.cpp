/*
 * Checks the text form of a cage design. DesignText::write turns a DesignContent (start type and
 * size, operation records, split-point blocks under integer keys) into lines. DesignText::read
 * parses such text back and returns false for text that is no design. The tests pin the exact
 * written lines, the precision a round trip keeps, indifference to line ends, how each number
 * field is parsed, how tilde lines open and close sections, and the debug lines reading logs.
 * Three small helpers build split points, cut text into lines and read with the input reported on
 * failure.
 */
#include "plugins/cagebox/designfile/DesignText.h"

#include "plugins/cagebox/ManagerTestSupport.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <QList>

#include <cmath>

using namespace ZEL::CageModeling;

namespace {

// Fixes y at 0.5 and z at -0.5 so only x and the four topology fields vary. The expected p lines
// below show the written order: element/facePosition, onVertex as 0 or 1, x/y/z, then halfedge.
CageSplitPoint point(double x, int element, int facePosition, int halfedge, bool onVertex)
{
    CageSplitPoint p;
    p.x = x;
    p.y = 0.5;
    p.z = -0.5;
    p.element = element;
    p.facePosition = facePosition;
    p.halfedge = halfedge;
    p.onVertex = onVertex;
    return p;
}

// Splitting "a\nb\n" gives a, b and one empty piece. The check demands that empty piece before it
// is dropped, so text without a final line end is flagged and also loses its last line here.
QList<QByteArray> linesOf(const QByteArray& text)
{
    QList<QByteArray> lines = text.split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "every line ends with a line end";
    lines.removeLast();
    return lines;
}

// Returns whatever read left in d even on failure, so the calling test goes on and reports its own
// mismatches.
DesignContent readOrFail(const QByteArray& text)
{
    DesignContent d;
    EXPECT_TRUE(DesignText::read(text, d)) << text.constData();
    return d;
}

}  // namespace

TEST(CageDesignText, WritesEveryRecordKindAndThePointBlocks)
{
    DesignContent d;
    d.initType = 1;
    d.initSize = 20.0;
    // Read against the expected lines, makeRecord's first argument picks the line letter: 0 e, 1
    // t, 2 sm, 3 sp, 4 d, 5 m. Mode, pick type, element, x/y/z and value follow it. The sm value
    // 1.9 is written as the whole number 1 and m's 0 as 0, while e, t and sp numbers take
    // scientific form with 16 fraction digits.
    d.records << makeRecord(2, 1, 2, 5, 0, 0, 0, 1.9)  // before the first e line: general notation
              << makeRecord(0, 0, 1, 3) << makeRecord(0, 1, 1, 9, 0.5, -0.25, 2)
              << makeRecord(1, 0, 4, 2, 1, 0, 0) << makeRecord(3, 1, 2, 4, 0, 0, 0, 0.25)
              << makeRecord(3, -1, 1, 2, 0, 0, 0, 0.5) << makeRecord(4, 0, 1, 1)
              << makeRecord(5, 1, 4, 7);
    // One block under key 5. It is written after the history section, between ~beginSpoints and
    // ~endSpoints, with its key line first.
    d.splitPoints[5] = {point(0.5, 2, 0, 4, false), point(-0.5, 2, 2, 11, true)};

    const QList<QByteArray> lines = linesOf(DesignText::write(d));
    const QList<QByteArray> expected = {
        "1 20",
        "~beginInfo",
        "sm 1 2/5 1",
        "e 0 1/3 0.0000000000000000e+00/0.0000000000000000e+00/0.0000000000000000e+00",
        "e 1 1/9 5.0000000000000000e-01/-2.5000000000000000e-01/2.0000000000000000e+00",
        "t 4/2 1.0000000000000000e+00/0.0000000000000000e+00/0.0000000000000000e+00",
        "sp 1 2/4 2.5000000000000000e-01",
        "sp -1 1/2 5.0000000000000000e-01",
        "d 1/1",
        "m 1 4/7 0",
        "~endInfo",
        "~beginSpoints",
        "key 5",
        "p 2/0 0 5.0000000000000000e-01/5.0000000000000000e-01/-5.0000000000000000e-01 4",
        "p 2/2 1 -5.0000000000000000e-01/5.0000000000000000e-01/-5.0000000000000000e-01 11",
        "~endSpoints",
    };
    EXPECT_EQ(lines, expected);

    // A design without records keeps general notation throughout.
    DesignContent plain;
    plain.initType = 0;
    plain.initSize = 0.1;
    // With no records and no point blocks the history section is still written, empty, and no
    // point section appears at all.
    EXPECT_EQ(DesignText::write(plain), QByteArray("0 0.1\n~beginInfo\n~endInfo\n"));
}

TEST(CageDesignText, ReadsBackWhatItWrote)
{
    DesignContent d;
    d.initType = 2;
    d.initSize = 37.123456789012345;
    d.records << makeRecord(0, 0, 1, 3) << makeRecord(0, 1, 1, 9, 0.1, 1.0 / 3.0, -1e-9)
              << makeRecord(2, 0, 4, 6, 0, 0, 0, 1) << makeRecord(3, -1, 1, 2, 0, 0, 0, 0.5)
              << makeRecord(3, 1, 1, 0, 0, 0, 0, 1.0 / 3.0);
    d.splitPoints[3] = {point(1.0 / 3.0, 2, 0, 4, false), point(0.7, 2, 3, 8, true)};

    const DesignContent back = readOrFail(DesignText::write(d));
    EXPECT_EQ(back.initType, 2);
    EXPECT_NEAR(back.initSize, d.initSize, 1e-13);  // 16 significant digits
    // A history section was read, so hasHistory is set; the first-line-only cases further down
    // leave it false.
    EXPECT_TRUE(back.hasHistory);
    ASSERT_EQ(back.records.size(), d.records.size());
    for (int i = 0; i < d.records.size(); ++i) {
        const CageOperationRecord& a = d.records[i];
        const CageOperationRecord& b = back.records[i];
        EXPECT_EQ(a.type, b.type) << i;
        EXPECT_EQ(a.mode, b.mode) << i;
        EXPECT_EQ(a.pickType, b.pickType) << i;
        EXPECT_EQ(a.element, b.element) << i;
        // Offsets come back in single precision, split values whole.
        EXPECT_EQ(b.x, double(float(a.x))) << i;
        EXPECT_EQ(b.y, double(float(a.y))) << i;
        EXPECT_EQ(b.z, double(float(a.z))) << i;
        EXPECT_EQ(b.value, a.value) << i;
    }
    // Only key 3 was written, so key 3 is the only key read back.
    ASSERT_EQ(back.splitPoints.keys(), QList<int>({3}));
    const QList<CageSplitPoint> points = back.splitPoints.value(3);
    ASSERT_EQ(points.size(), 2);
    // 1/3 survives exactly because split-point coordinates are written with 17 significant digits,
    // enough to restore any double.
    EXPECT_EQ(points[0].x, 1.0 / 3.0);
    EXPECT_EQ(points[1].element, 2);
    EXPECT_EQ(points[1].facePosition, 3);
    EXPECT_EQ(points[1].halfedge, 8);
    EXPECT_TRUE(points[1].onVertex);
    EXPECT_FALSE(points[0].onVertex);
}

TEST(CageDesignText, LineEndsDoNotMatter)
{
    // Ends right after ~endSpoints, so the loop covers LF and CRLF text each with and without a
    // final line end.
    const QByteArray unix = "0 20\n~beginInfo\ne 0 1/3 0/0/0\n~endInfo\n~beginSpoints\nkey 0\n"
                            "p 3/0 0 0/0/0 4\np 3/2 1 0/0/0 9\n~endSpoints";
    QByteArray dos = unix;
    // In the CRLF copy a leftover '\r' must spoil neither the size 20, the tilde lines nor the
    // last point's halfedge.
    dos.replace("\n", "\r\n");
    for (const QByteArray& text : {unix, unix + "\n", dos, dos + "\r\n"}) {
        const DesignContent d = readOrFail(text);
        EXPECT_EQ(d.initType, 0);
        EXPECT_EQ(d.initSize, 20.0);
        EXPECT_EQ(d.records.size(), 1);
        // The last block keeps its points with or without a line end.
        EXPECT_EQ(d.splitPoints.value(0).size(), 2) << text.constData();
    }
}

TEST(CageDesignText, RefusesFilesThatAreNoDesign)
{
    // Each text must fail: empty, a blank first line, start type 3 or -1 (0, 1 and 2 are read
    // elsewhere), a non-number, a leading blank, and three extra bytes ahead of the first line.
    for (const QByteArray& text :
         QList<QByteArray> {"", "\n1 20", "3 20\n~beginInfo\n~endInfo\n", "x", " 1 20",
                            QByteArray("\xef\xbb\xbf") + "1 20", "-1 20"}) {
        DesignContent d;
        // The size is preset to 5 and must still be 5 afterwards, so a refused read leaves at
        // least this field untouched.
        d.initSize = 5.0;
        EXPECT_FALSE(DesignText::read(text, d)) << text.constData();
        EXPECT_EQ(d.initSize, 5.0);
    }
}

TEST(CageDesignText, FirstLineSizesAreUsedAsStoredUnlessTheyAreNoNumber)
{
    // Each first line with the type and size it must give. A size that is no finite number (nan,
    // inf, or 1e999, which overflows) becomes 20. A missing or unparsable size becomes 0. Parsing
    // stops at the first character that cannot continue a number: "1x" gives type 1 and "+7abc"
    // gives size 7. Zero and negative sizes are kept as stored.
    const struct {
        const char* line;
        int type;
        double size;
    } cases[] = {
        {"2 12.5", 2, 12.5}, {"1 0.1", 1, 0.1},  {"1 0.05", 1, 0.05}, {"1 0", 1, 0},
        {"1 -3", 1, -3},     {"1 nan", 1, 20},   {"1 inf", 1, 20},    {"1", 1, 0},
        {"1x", 1, 0},        {"0 1.5e1", 0, 15}, {"0 +7abc", 0, 7},   {"1 1e999", 1, 20},
    };
    for (const auto& c : cases) {
        const DesignContent d = readOrFail(c.line);
        EXPECT_EQ(d.initType, c.type) << c.line;
        EXPECT_EQ(d.initSize, c.size) << c.line;
        // A first line alone opens no history section.
        EXPECT_FALSE(d.hasHistory) << c.line;
    }
}

TEST(CageDesignText, ReadsNumbersAsTheCLibraryDoesAndIgnoresStrayLines)
{
    const DesignContent d = readOrFail("1 20\n"
                                       "e\n"  // every field missing: 0
                                       "~beginInfo\n"
                                       "e 1 1/7 0.1/2e-1/-3\n"
                                       "t 2 1.5/x\n"  // no element, one offset only
                                       "sm 1 2/5 1.9\n"  // integer value: 1
                                       "sx 1 2/5 1\n"  // neither sm nor sp
                                       "sp -1 1/2 0.25junk\n"
                                       "d 1/4/9\n"
                                       "m +1 4/2147483648 3\n"
                                       "q 1 2 3\n"
                                       "\n"
                                       "key 3\n"  // outside the point section
                                       "~endInfo\n"
                                       "e 0 1/1 0/0/0\n");  // after the section
    // Six records survive: e, t, sm, sp, d and m. The e before ~beginInfo, the sx and q lines, the
    // blank line, the misplaced key line and the e after ~endInfo add nothing.
    ASSERT_EQ(d.records.size(), 6);
    const CageOperationRecord& e = d.records[0];
    EXPECT_EQ(e.type, CageOperationRecord::Extrude);
    EXPECT_EQ(e.mode, 1);
    EXPECT_EQ(e.element, 7);
    // 0.1 and 2e-1 come back as their float values because offsets are single precision; -3 is
    // exact either way.
    EXPECT_EQ(e.x, double(0.1f));
    EXPECT_EQ(e.y, double(0.2f));
    EXPECT_EQ(e.z, -3.0);
    const CageOperationRecord& t = d.records[1];
    EXPECT_EQ(t.type, CageOperationRecord::Translate);
    EXPECT_EQ(t.pickType, 2);
    EXPECT_EQ(t.element, 0);
    EXPECT_EQ(t.x, 1.5);
    EXPECT_EQ(t.y, 0.0);
    EXPECT_EQ(d.records[2].type, CageOperationRecord::Smooth);
    EXPECT_EQ(d.records[2].value, 1.0);
    EXPECT_EQ(d.records[3].type, CageOperationRecord::Split);
    EXPECT_EQ(d.records[3].mode, -1);
    EXPECT_EQ(d.records[3].value, 0.25);
    EXPECT_EQ(d.records[4].type, CageOperationRecord::Delete);
    // "d 1/4/9" reads pick type 1 and element 4; the trailing /9 does not change the element.
    EXPECT_EQ(d.records[4].element, 4);
    EXPECT_EQ(d.records[5].type, CageOperationRecord::Merge);
    EXPECT_EQ(d.records[5].mode, 1);
    EXPECT_EQ(d.records[5].element, 2147483647);  // out of range: the largest int
    EXPECT_EQ(d.records[5].value, 3.0);
}

TEST(CageDesignText, SectionsFollowTheTildeLines)
{
    // A second history section starts over; a point block without its end
    // line is not stored; a block replaces an earlier one of its key.
    const DesignContent d = readOrFail("0 20\n"
                                       "~beginInfo\ne 0 1/1 0/0/0\n~endInfo\n"
                                       "~beginSpoints\nkey 1\np 1/0 0 0/0/0 0\n~endSpoints\n"
                                       "~beginInfo\nd 1/2\n~endInfo\n"
                                       "~beginSpoints\nkey 0\np 1/0 0 0/0/0 0\n~endSpoints\n"
                                       "~beginSpoints\nkey 0\np 1/1 0 0/0/0 1\np 1/2 0 0/0/0 2\n"
                                       "~endSpoints\n"
                                       "~beginSpoints\nkey 4\np 1/0 0 0/0/0 0\n");
    // The second ~beginInfo dropped the first section's e record, so only the d record remains.
    ASSERT_EQ(d.records.size(), 1);
    EXPECT_EQ(d.records[0].type, CageOperationRecord::Delete);
    // Key 1, read before the second history section, is gone. Key 4's block never reaches its end
    // line. Key 0 holds the later two-point block, which replaced the one-point one.
    ASSERT_EQ(d.splitPoints.keys(), QList<int>({0}));
    EXPECT_EQ(d.splitPoints.value(0).size(), 2);
    EXPECT_EQ(d.splitPoints.value(0)[1].halfedge, 2);

    // "~endInfo " with a blank is no end line but still leaves the section.
    const DesignContent e = readOrFail("0 20\n~beginInfo\n~endInfo \ne 0 1/1 0/0/0\n");
    EXPECT_TRUE(e.records.isEmpty());
}

TEST(CageDesignText, TellsTheDebugLogItsSectionsAndMissingNumbers)
{
    const LogCapture log("tarvo.cagebox.debug=true");
    // The t line carries x only, and the key line has no number. Each tilde line logs the section
    // now being read: 1 for history, 2 for points, 0 outside.
    readOrFail("0 20\n~beginInfo\nt 1/2 0.5\n~endInfo\n~beginSpoints\nkey \n~endSpoints\n");
    EXPECT_EQ(log.text(), "load_type_ 1\n"
                          "Atof_Error\n"  // the offset's y
                          "Atof_Error\n"  // and z
                          "load_type_ 0\n"
                          "load_type_ 2\n"
                          "Atoi_Error\n"  // the key
                          "load_type_ 0\n");
}
