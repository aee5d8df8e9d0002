/*
 * Tests the string-list form of a vase design: the exact layout writeVaseDesign produces, that
 * reading a written list and writing it again gives the same list, that lists with impossible or
 * unmet counts are refused without touching the target, that figures of unknown kinds are skipped
 * while later ones are still read, that unparsable numbers read as 0, and that stored coordinates
 * are clamped to ±kMaxCoordinate with NaN read as 0.
 */
#include "LatheTestSupport.h"

#include <gtest/gtest.h>

using namespace LatheTest;
using namespace ZEL::Plugins;

TEST(VaseDesign, WritesTheStoredForm)
{
    VaseDesign line;
    line.figures << figure(0, {pt(120, 40), pt(120, 300)}, 0, 1);
    line.mode = 1;
    // The layout is: figure count 1, then per figure its type 0, point count 2, three numbers per
    // point (120,40,0 and 120,300,0) and four trailing fields (1,0,6,2), and last the design's
    // mode 1.
    EXPECT_EQ(writeVaseDesign(line).join(','), QStringLiteral("1,0,2,120,40,0,120,300,0,1,0,6,2,1"));

    VaseDesign none;
    // An empty design writes only its figure count 0 and its mode, which defaults to 2.
    EXPECT_EQ(writeVaseDesign(none), (QStringList{"0", "2"}));

    VaseDesign odd;
    odd.figures << figure(17, {pt(123.456789, 1234567)}, 1, 2);
    const QStringList list = writeVaseDesign(odd);
    // Index 3 is the first point's x (after count, type and point count); numbers keep six
    // significant digits, so 123.456789 becomes 123.457 and 1234567 becomes 1.23457e+06.
    EXPECT_EQ(list[3], QStringLiteral("123.457"));
    EXPECT_EQ(list[4], QStringLiteral("1.23457e+06"));
}

TEST(VaseDesign, ReadingAndWritingAgainGivesTheSameList)
{
    VaseDesign design;
    // The middle figure has no points, so a zero point count must also survive the round trip.
    design.figures << figure(3, {pt(10, 20), pt(30.5, 40.25), pt(50, 60)}, 1, 2)
                   << figure(2, {}, 0, 2) << figure(14, {pt(1, 2), pt(3, 4)}, 1, 2);
    design.figures[0].openWidth = 12;
    design.figures[0].closedWidth = 7;
    design.mode = 1;
    const QStringList list = writeVaseDesign(design);
    VaseDesign read;
    ASSERT_TRUE(readVaseDesign(list, read));
    EXPECT_EQ(writeVaseDesign(read), list);
    EXPECT_EQ(read.figures.size(), 3);
    EXPECT_EQ(read.mode, 1);
}

TEST(VaseDesign, RefusesListsItCannotHold)
{
    // The first two lists end before the mode; the large counts announce more entries than the
    // list holds.
    const QStringList cases[] = {
        {},
        {"0"},
        {"1", "2"},                                          // one figure announced, none there
        {"-1", "2"},                                         // impossible figure count
        {"2000000000", "2"},
        {"1", "0", "2", "1", "2", "0", "1", "0", "6", "2", "1"},  // two points announced, one there
        {"1", "0", "-3", "1", "0", "6", "2", "1"},           // impossible point count
        {"1", "0", "99999999", "1", "0", "6", "2", "1"},
    };
    for (const QStringList& list : cases) {
        VaseDesign design;
        // The mode is preset to 7 so the check below shows that a refused list leaves the design
        // as it was.
        design.mode = 7;
        EXPECT_FALSE(readVaseDesign(list, design)) << list.join(',').toStdString();
        EXPECT_EQ(design.mode, 7);
    }
}

TEST(VaseDesign, SkipsFiguresOfUnknownKinds)
{
    // 18 is no kind: its 6 + 3k entries are skipped; the next figure is read.
    const QStringList list = QStringLiteral("2,18,1,5,5,0,1,1,6,2,17,2,0,0,0,10,10,0,1,1,6,2,2")
                                 .split(',');
    VaseDesign design;
    ASSERT_TRUE(readVaseDesign(list, design));
    // The list announces two figures, but only the one of known kind 17 is kept.
    ASSERT_EQ(design.figures.size(), 1);
    EXPECT_EQ(design.figures[0].typeId, 17);
    EXPECT_EQ(design.figures[0].points.size(), 2);
    EXPECT_EQ(design.mode, 2);
    // Numbers that do not parse read as 0.
    VaseDesign junk;
    // Type "x" and coordinates "a,b,c" each parse as 0, and the list is still accepted.
    ASSERT_TRUE(readVaseDesign(QStringLiteral("1,x,1,a,b,c,1,0,6,2,1").split(','), junk));
    EXPECT_EQ(junk.figures[0].typeId, 0);
    EXPECT_EQ(junk.figures[0].points[0], pt(0, 0));
}

TEST(VaseDesign, KeepsStoredCoordinatesDrawable)
{
    const struct {
        const char* text;
        double value;
    } cases[] = {{"nan", 0.0},      {"1e300", kMaxCoordinate}, {"-1e300", -kMaxCoordinate},
                 {"inf", kMaxCoordinate}, {"-inf", -kMaxCoordinate}, {"12.5", 12.5}};
    for (const auto& c : cases) {
        // The tested text sits at index 3, the single point's x.
        const QStringList list{"1", "0", "1", c.text, "0", "0", "1", "0", "6", "2", "1"};
        VaseDesign design;
        ASSERT_TRUE(readVaseDesign(list, design)) << c.text;
        EXPECT_EQ(design.figures[0].points[0].x(), c.value) << c.text;
    }
}
