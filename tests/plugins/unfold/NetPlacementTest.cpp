/*
 * Checks placePieces, which gives each piece's bounding rectangle a page, a turned flag, a scale
 * and a transform onto that page, and also checks pageCount over the result. The table test traces
 * exact rectangles on 100 by 150 pages. A larger generated set checks that placed pieces stay on
 * their page and never overlap. A page too narrow for its margins must take nothing.
 */
#include "plugins/unfold/sheet/NetPlacement.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEL;

namespace {

// Pages of 100 x 150 with a gap of 5: 90 x 140 inside the margins.
const QSizeF kPage(100, 150);
// The gap serves as both the margin and the space between pieces. The first piece starts at (5,
// 5), and a piece beside a 40-wide one starts at 5 + 40 + 5 = 50.
constexpr double kGap = 5;

struct Expected {
    int page;
    bool turned;
    QRectF onPage;  // the bounds as placed
    double scale;
};

struct Case {
    const char* name;
    std::vector<QRectF> bounds;
    std::vector<Expected> expected;
    int pages;
};

void expectNear(const QRectF& a, const QRectF& b, const char* name)
{
    EXPECT_NEAR(a.left(), b.left(), 1e-9) << name;
    EXPECT_NEAR(a.top(), b.top(), 1e-9) << name;
    EXPECT_NEAR(a.width(), b.width(), 1e-9) << name;
    EXPECT_NEAR(a.height(), b.height(), 1e-9) << name;
}

}  // namespace

TEST(NetPlacement, FitsEveryPieceWholeOnAPageTurnedSmallerOrOnANewPage)
{
    // Worked scales: 200 by 100 as it is allows 90 / 200 = 0.45, while turned to 100 by 200 it
    // allows min(90 / 100, 140 / 200) = 0.7, so it is turned. 197 by 300 allows min(0.457, 0.467),
    // rounded down to 0.45, giving 88.65 by 135. 100000 by 10 turned allows 140 / 100000 = 0.0014,
    // which is under 1 %, so that exact value is kept and the width becomes 0.014.
    const Case cases[] = {
        {"fits as it is, moved to the top left",
         {QRectF(10, 20, 50, 60)},
         {{0, false, QRectF(5, 5, 50, 60), 1}},
         1},
        {"negative coordinates",
         {QRectF(-300, -40, 90, 140)},
         {{0, false, QRectF(5, 5, 90, 140), 1}},
         1},
        {"too wide, fits turned",
         {QRectF(7, 3, 130, 40)},
         {{0, true, QRectF(5, 5, 40, 130), 1}},
         1},
        {"too tall, and turned too wide: smaller as it is, 96 % of 145 fits 140",
         {QRectF(-20, 0, 60, 145)},
         {{0, false, QRectF(5, 5, 57.6, 139.2), 0.96}},
         1},
        {"fits no way: smaller and turned, where turned keeps it larger",
         {QRectF(3, 4, 200, 100)},
         {{0, true, QRectF(5, 5, 70, 140), 0.7}},
         1},
        {"down to a whole percent: 90 / 197 is 45.7 %",
         {QRectF(0, 0, 197, 300)},
         {{0, false, QRectF(5, 5, 88.65, 135), 0.45}},
         1},
        {"below 1 %: the exact fit",
         {QRectF(0, 0, 100000, 10)},
         {{0, true, QRectF(5, 5, 0.014, 140), 0.0014}},
         1},
        {"fits no way: smaller, and the rest placed after it",
         {QRectF(0, 0, 200, 200), QRectF(0, 0, 30, 30)},
         {{0, false, QRectF(5, 5, 90, 90), 0.45}, {0, false, QRectF(5, 100, 30, 30), 1}},
         1},
        {"side by side in a row",
         {QRectF(0, 0, 40, 40), QRectF(100, 100, 40, 30)},
         {{0, false, QRectF(5, 5, 40, 40), 1}, {0, false, QRectF(50, 5, 40, 30), 1}},
         1},
        {"a second row below the tallest of the first",
         {QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 60), QRectF(0, 0, 50, 20)},
         {{0, false, QRectF(5, 5, 40, 40), 1},
          {0, false, QRectF(50, 5, 40, 60), 1},
          {0, false, QRectF(5, 70, 50, 20), 1}},
         1},
        {"a new page when the row would run off the bottom",
         {QRectF(0, 0, 60, 100), QRectF(0, 0, 60, 100)},
         {{0, false, QRectF(5, 5, 60, 100), 1}, {1, false, QRectF(5, 5, 60, 100), 1}},
         2},
        {"three pages of turned columns",
         {QRectF(0, 0, 120, 80), QRectF(0, 0, 120, 80), QRectF(0, 0, 120, 80)},
         {{0, true, QRectF(5, 5, 80, 120), 1},
          {1, true, QRectF(5, 5, 80, 120), 1},
          {2, true, QRectF(5, 5, 80, 120), 1}},
         3},
    };
    // Rows: in the three-piece case the third piece, 50 wide, would start at 95 and end at 145,
    // past the inner right edge at 95. So it starts a new row at 5 + 60 + 5 = 70, below the taller
    // piece. Two 60 by 100 pieces would need a second row at 110 ending at 210, past 145, so the
    // second piece goes to page 1.
    for (const Case& c : cases) {
        const std::vector<NetPlacement> placed = placePieces(c.bounds, kPage, kGap);
        ASSERT_EQ(placed.size(), c.expected.size()) << c.name;
        EXPECT_EQ(pageCount(placed), c.pages) << c.name;
        for (size_t i = 0; i < placed.size(); ++i) {
            const Expected& e = c.expected[i];
            EXPECT_EQ(placed[i].page, e.page) << c.name << " piece " << i;
            EXPECT_EQ(placed[i].turned, e.turned) << c.name << " piece " << i;
            EXPECT_NEAR(placed[i].scale, e.scale, 1e-12) << c.name << " piece " << i;
            // Mapping the original bounds through the transform gives the rectangle as placed. It
            // must match the expected one and lie wholly inside the page.
            const QRectF onPage = placed[i].transform.mapRect(c.bounds[i]);
            expectNear(onPage, e.onPage, c.name);
            EXPECT_TRUE(QRectF(QPointF(0, 0), kPage).contains(onPage)) << c.name;
            // For a quarter turn, the x-to-x entry of the matrix is 0.
            if (e.turned) {
                // Turned, not mirrored: a quarter turn keeps the orientation.
                EXPECT_NEAR(placed[i].transform.m11(), 0.0, 1e-9) << c.name;
            }
            // Scaled alike on both axes, never mirrored.
            EXPECT_NEAR(placed[i].transform.determinant(), e.scale * e.scale, 1e-9) << c.name;
        }
    }
}

TEST(NetPlacement, PiecesOnOnePageNeverOverlap)
{
    std::vector<QRectF> bounds;
    // Builds forty pieces with widths 10 to 89 and heights 10 to 139 from the multiply-and-mod
    // steps, each at a different origin. All are small enough to fit unscaled and unturned.
    for (int i = 0; i < 40; ++i)
        bounds.push_back(QRectF(i, -i, 10 + (i * 37) % 80, 10 + (i * 53) % 130));
    const std::vector<NetPlacement> placed = placePieces(bounds, kPage, kGap);
    for (size_t i = 0; i < placed.size(); ++i) {
        ASSERT_GE(placed[i].page, 0) << i;
        const QRectF a = placed[i].transform.mapRect(bounds[i]);
        EXPECT_TRUE(QRectF(QPointF(0, 0), kPage).contains(a)) << i;
        // Each piece is compared only with earlier ones, so every pair on a page is checked once.
        for (size_t j = 0; j < i; ++j) {
            if (placed[j].page == placed[i].page) {
                const QRectF b = placed[j].transform.mapRect(bounds[j]);
                EXPECT_FALSE(a.intersects(b)) << i << " and " << j;
            }
        }
    }
    // No placements count as no pages.
    EXPECT_EQ(pageCount({}), 0);
}

TEST(NetPlacement, APageWithoutRoomInsideItsMarginsTakesNothing)
{
    // A page 10 wide with a gap of 5 on each side leaves 10 - 2 × 5 = 0 width inside the margins,
    // so even a 1 by 1 piece gets no page.
    const std::vector<NetPlacement> placed =
        placePieces({QRectF(0, 0, 1, 1), QRectF(0, 0, 50, 50)}, QSizeF(10, 150), kGap);
    ASSERT_EQ(placed.size(), 2u);
    for (const NetPlacement& p : placed) {
        EXPECT_EQ(p.page, -1);
        EXPECT_TRUE(p.transform.isIdentity());
    }
    // Pieces on page -1 add no pages, so the count is 0.
    EXPECT_EQ(pageCount(placed), 0);
}
