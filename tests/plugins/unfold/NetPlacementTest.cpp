#include "plugins/unfold/sheet/NetPlacement.h"

#include <gtest/gtest.h>

#include <vector>

using namespace ZEL;

namespace {

// Pages of 100 x 150 with a gap of 5: 90 x 140 inside the margins.
const QSizeF kPage(100, 150);
constexpr double kGap = 5;

struct Expected {
    int page;
    bool turned;
    QRectF onPage;  // the bounds as placed; ignored for a piece left out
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

TEST(NetPlacement, FitsEveryPieceWholeOnAPageTurnedOrOnANewPage)
{
    const Case cases[] = {
        {"fits as it is, moved to the top left",
         {QRectF(10, 20, 50, 60)},
         {{0, false, QRectF(5, 5, 50, 60)}},
         1},
        {"negative coordinates",
         {QRectF(-300, -40, 90, 140)},
         {{0, false, QRectF(5, 5, 90, 140)}},
         1},
        {"too wide, fits turned",
         {QRectF(7, 3, 130, 40)},
         {{0, true, QRectF(5, 5, 40, 130)}},
         1},
        {"too tall, and turned too wide: left out",
         {QRectF(-20, 0, 60, 145)},
         {{-1, false, QRectF()}},
         0},
        {"fits no way: left out, the rest still placed",
         {QRectF(0, 0, 200, 200), QRectF(0, 0, 30, 30)},
         {{-1, false, QRectF()}, {0, false, QRectF(5, 5, 30, 30)}},
         1},
        {"side by side in a row",
         {QRectF(0, 0, 40, 40), QRectF(100, 100, 40, 30)},
         {{0, false, QRectF(5, 5, 40, 40)}, {0, false, QRectF(50, 5, 40, 30)}},
         1},
        {"a second row below the tallest of the first",
         {QRectF(0, 0, 40, 40), QRectF(0, 0, 40, 60), QRectF(0, 0, 50, 20)},
         {{0, false, QRectF(5, 5, 40, 40)},
          {0, false, QRectF(50, 5, 40, 60)},
          {0, false, QRectF(5, 70, 50, 20)}},
         1},
        {"a new page when the row would run off the bottom",
         {QRectF(0, 0, 60, 100), QRectF(0, 0, 60, 100)},
         {{0, false, QRectF(5, 5, 60, 100)}, {1, false, QRectF(5, 5, 60, 100)}},
         2},
        {"three pages of turned columns",
         {QRectF(0, 0, 120, 80), QRectF(0, 0, 120, 80), QRectF(0, 0, 120, 80)},
         {{0, true, QRectF(5, 5, 80, 120)},
          {1, true, QRectF(5, 5, 80, 120)},
          {2, true, QRectF(5, 5, 80, 120)}},
         3},
    };
    for (const Case& c : cases) {
        const std::vector<NetPlacement> placed = placePieces(c.bounds, kPage, kGap);
        ASSERT_EQ(placed.size(), c.expected.size()) << c.name;
        EXPECT_EQ(pageCount(placed), c.pages) << c.name;
        for (size_t i = 0; i < placed.size(); ++i) {
            const Expected& e = c.expected[i];
            EXPECT_EQ(placed[i].page, e.page) << c.name << " piece " << i;
            if (e.page < 0) {
                EXPECT_TRUE(placed[i].transform.isIdentity()) << c.name;
                continue;
            }
            EXPECT_EQ(placed[i].turned, e.turned) << c.name << " piece " << i;
            const QRectF onPage = placed[i].transform.mapRect(c.bounds[i]);
            expectNear(onPage, e.onPage, c.name);
            EXPECT_TRUE(QRectF(QPointF(0, 0), kPage).contains(onPage)) << c.name;
            if (e.turned) {
                // Turned, not mirrored: a quarter turn keeps the orientation.
                EXPECT_NEAR(placed[i].transform.determinant(), 1.0, 1e-9) << c.name;
                EXPECT_NEAR(placed[i].transform.m11(), 0.0, 1e-9) << c.name;
            }
        }
    }
}

TEST(NetPlacement, PiecesOnOnePageNeverOverlap)
{
    std::vector<QRectF> bounds;
    for (int i = 0; i < 40; ++i)
        bounds.push_back(QRectF(i, -i, 10 + (i * 37) % 80, 10 + (i * 53) % 130));
    const std::vector<NetPlacement> placed = placePieces(bounds, kPage, kGap);
    for (size_t i = 0; i < placed.size(); ++i) {
        ASSERT_GE(placed[i].page, 0) << i;
        const QRectF a = placed[i].transform.mapRect(bounds[i]);
        EXPECT_TRUE(QRectF(QPointF(0, 0), kPage).contains(a)) << i;
        for (size_t j = 0; j < i; ++j) {
            if (placed[j].page == placed[i].page) {
                const QRectF b = placed[j].transform.mapRect(bounds[j]);
                EXPECT_FALSE(a.intersects(b)) << i << " and " << j;
            }
        }
    }
    EXPECT_EQ(pageCount({}), 0);
}
