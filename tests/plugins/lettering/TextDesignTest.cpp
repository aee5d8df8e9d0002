/*
 * Checks that a TextDesign turns into a list of eleven strings and back. Flags are written as "1"
 * or "0". A list that is too short is refused without touching the target. A list that is read
 * back has its out-of-range numbers brought into range and any entries past the eleventh dropped.
 */
#include "plugins/lettering/text/TextDesign.h"

#include <gtest/gtest.h>

using ZEL::Trelsim::TextDesign;

TEST(TextDesign, ElevenStringsWithFlagsAsOneAndZero)
{
    TextDesign d;
    d.text = QStringLiteral("Hi\nthere");
    d.family = QStringLiteral("DejaVu Sans");
    d.bold = true;
    d.support = true;
    d.textType = TextDesign::LayCircle;
    d.innerOuter = 0;
    const QStringList list = d.toParameters();
    EXPECT_EQ(list, (QStringList{"Hi\nthere", "DejaVu Sans", "0", "1", "1", "25", "60", "30",
                                 "100", "2", "0"}));
    TextDesign back;
    ASSERT_TRUE(TextDesign::fromParameters(list, back));
    EXPECT_EQ(back.toParameters(), list);
}

TEST(TextDesign, StoredListsAreCheckedAndClamped)
{
    TextDesign kept;
    kept.text = QStringLiteral("kept");
    EXPECT_FALSE(TextDesign::fromParameters(QStringList{"a", "b", "0"}, kept));
    EXPECT_EQ(kept.text, QStringLiteral("kept"));

    struct Case {
        QStringList list;
        QStringList expected;
    };
    // A value above its range comes back as the top of that range: 200 in the sixth place gives
    // 60, and 999 in the ninth gives 360. A value below comes back as the bottom: 1 in the seventh
    // gives 10, and 0 in the eighth gives 2.
    const Case cases[] = {
        {{"t", "f", "7", "x", "-1", "200", "1", "0", "999", "9", "5"},
         {"t", "f", "1", "0", "1", "60", "10", "2", "360", "0", "1"}},
        {{"t", "f", "0", "0", "0", "15", "200", "100", "20", "3", "0", "extra"},
         {"t", "f", "0", "0", "0", "15", "200", "100", "20", "3", "0"}},
    };
    for (const Case& c : cases) {
        TextDesign d;
        ASSERT_TRUE(TextDesign::fromParameters(c.list, d));
        EXPECT_EQ(d.toParameters(), c.expected);
    }
}
