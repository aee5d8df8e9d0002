/*
 * Checks that a hole-making ColorAction, owned by its parent QObject, shows the hole icon and
 * emits signalColorChanged once per trigger, each time with an all-zero colour and the hole flag
 * set.
 */
#include "ShellTestSupport.h"

#include "app/shell/ColorAction.h"

#include <gtest/gtest.h>

#include <QList>
#include <utility>

using namespace ZEL;

namespace {

TEST(ColorActionTest, EachTriggerAsksOnceForHolesWithTheHoleIcon)
{
    QObject owner;
    // The owner deletes the action at the end of the test.
    auto* action = new ColorAction(true, &owner);
    EXPECT_EQ(action->parent(), &owner);
    EXPECT_TRUE(action->makesHole());
    EXPECT_EQ(iconImage(action->icon(), QSize(32, 32)), resourceImage(":/toolbar/hole"));

    QList<std::pair<Vec4, bool>> calls;
    QObject::connect(action, &ColorAction::signalColorChanged,
                     [&calls](Vec4 color, bool hole) { calls.append({color, hole}); });

    action->trigger();
    ASSERT_EQ(calls.size(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(calls[0].first[i], 0.0);
    EXPECT_TRUE(calls[0].second);

    // Twice on the same selection: two requests, hence two undo records.
    action->trigger();
    EXPECT_EQ(calls.size(), 2);
    EXPECT_TRUE(calls[1].second);
}

}  // namespace
