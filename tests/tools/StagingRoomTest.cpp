#include "tools/webservice/StagingRoom.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ZEL::Web::StagingRoom;
using V = StagingRoom::Verdict;

namespace {

// A staged file "<owner>/<key>" of `size` bytes whose upload began at
// `seconds` (place `order` in that second), in its owner's corner "c".
StagingRoom::File file(const std::string& owner, const std::string& key, std::int64_t seconds,
                       std::uintmax_t size, long order = 0)
{
    return {owner, owner + "/c", owner + "/c/" + key, seconds, order, size};
}

// The paths a plan drops, in its order, or the refusal.
std::string outcome(const StagingRoom::Plan& plan)
{
    if (plan.verdict == V::ShareFull)
        return "ShareFull";
    if (plan.verdict == V::Full)
        return "Full";
    std::string text = "Room";
    for (const StagingRoom::File* f : plan.drops)
        text += " " + f->path;
    return text;
}

}  // namespace

// Past the total, room comes only from users above the even share of it
// among those holding files (the uploader counted), their oldest first, and
// each only while still above it; an uploader above the even share gives
// its own first and is refused when they cannot bring it down to it. The
// share and the corner's count are the uploader's own matter. Limits: 100
// bytes in all, 60 per user, four files a corner.
TEST(StagingRoom, RoomComesOnlyFromThoseAboveTheEvenShare)
{
    const struct Case {
        const char* name;
        std::vector<StagingRoom::File> live;
        StagingRoom::File upload;
        const char* otherHalf;
        const char* outcome;
    } cases[] = {
        {"room to spare: nothing goes",
         {file("1", "a", 1, 40), file("2", "b", 2, 40)}, file("3", "n", 9, 20), "", "Room"},
        // Even share 100 / 3 = 33: users 1 (50) and 2 (40) are above it,
        // user 3 (the newcomer, 30) is not; the oldest of theirs go.
        {"a newcomer takes the oldest files of those above the even share",
         {file("2", "b1", 1, 5), file("1", "a1", 2, 25), file("1", "a2", 3, 25),
          file("2", "b2", 4, 35)},
         file("3", "n", 9, 30), "", "Room 2/c/b1 1/c/a1"},
        // Even share 25: user 1 at 24 is below it and keeps its older file;
        // user 4 at exactly 25 keeps its files too.
        {"no one at or below the even share loses a file",
         {file("1", "a", 1, 24), file("4", "d", 2, 25), file("2", "b", 3, 20),
          file("2", "b2", 4, 21)},
         file("3", "n", 9, 20), "", "Room 2/c/b"},
        // Even share 33: user 2 (34) is below it once its oldest went.
        {"a user is taken from only while above the even share",
         {file("2", "b1", 1, 3), file("2", "b2", 2, 31), file("1", "a", 3, 40)},
         file("3", "n", 9, 30), "", "Room 2/c/b1 1/c/a"},
        // Even share 50: user 1 with the upload holds 55 and gives its own
        // oldest, not user 2's older file.
        {"an uploader above the even share gives its own oldest first",
         {file("2", "b", 1, 50), file("1", "a1", 2, 5), file("1", "a2", 3, 10)},
         file("1", "a3", 9, 40), "", "Room 1/c/a1"},
        {"and then takes from those above it",
         {file("2", "b", 1, 58), file("1", "a1", 2, 5), file("1", "a2", 3, 5)},
         file("1", "a3", 9, 45), "", "Room 1/c/a1 2/c/b"},
        {"an uploader above the even share whose own cannot bring it down is refused",
         {file("2", "b", 1, 48), file("1", "a1", 2, 2)}, file("1", "a2", 9, 55), "",
         "Full"},
        {"never the other half of the uploader's own design",
         {file("2", "b", 1, 45), file("1", "v.png", 2, 10)}, file("1", "v.tvm", 9, 50),
         "1/c/v.png", "Full"},
        // The file an upload replaces counts for nothing.
        {"a retry of a file in place",
         {file("2", "b", 1, 50), file("1", "a", 2, 50)}, file("1", "a", 9, 50), "", "Room"},
        // The user's share: its own oldest, any corner, never the other half.
        {"past the user's share its own oldest go",
         {file("1", "a1", 1, 30), file("1", "a2", 2, 20)}, file("1", "a3", 9, 30), "",
         "Room 1/c/a1"},
        {"past the user's share with only the other half to give",
         {file("1", "v.png", 1, 30)}, file("1", "v.tvm", 9, 40), "1/c/v.png", "ShareFull"},
        {"more than a share on its own", {}, file("1", "a", 9, 61), "", "ShareFull"},
        {"a corner's count takes its own corner's oldest",
         {{"1", "1/d", "1/d/x", 1, 0, 1}, file("1", "a1", 2, 1), file("1", "a2", 3, 1),
          file("1", "a3", 4, 1), file("1", "a4", 5, 1)},
         file("1", "a5", 9, 1), "", "Room 1/c/a1"},
        // Uploads of one second go in the order they began.
        {"within one second by place",
         {file("1", "a1", 5, 20, 2), file("1", "a2", 5, 20, 1), file("2", "b", 1, 40)},
         file("1", "a3", 9, 30), "", "Room 1/c/a2"},
    };
    const StagingRoom::Limits limits{4, 60, 100};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(outcome(StagingRoom::make(c.live, c.upload, c.otherHalf, limits)), c.outcome);
    }
}

// Sixteen users fill the area, each with eight files, and keep sending: a
// newcomer below the even share always gets room from them, and one of them
// sending again only pushes out its own.
TEST(StagingRoom, UsersWhoFillTheAreaCannotKeepOthersOut)
{
    const StagingRoom::Limits limits{8, 72, 1024};
    std::vector<StagingRoom::File> live;
    std::int64_t at = 0;
    for (int k = 0; k < 8; ++k)
        for (int u = 0; u < 16; ++u)
            live.push_back(file("u" + std::to_string(u), "k" + std::to_string(k), ++at, 8));
    // 17 holders: the even share is 60; the oldest file of all goes for
    // the newcomer's picture, and the next three for its project.
    const auto picture =
        StagingRoom::make(live, file("new", "v.png", ++at, 1), "new/c/v.tvm", limits);
    EXPECT_EQ(outcome(picture), "Room u0/c/k0");
    live.erase(live.begin());
    live.push_back(file("new", "v.png", at, 1));
    const auto project =
        StagingRoom::make(live, file("new", "v.tvm", ++at, 30), "new/c/v.png", limits);
    EXPECT_EQ(outcome(project), "Room u1/c/k0 u2/c/k0 u3/c/k0");
    live.erase(live.begin(), live.begin() + 3);
    live.push_back(file("new", "v.tvm", at, 30));
    // A user above the even share sending one of its files again, or more
    // of it, or another, gives only its own.
    const struct {
        const char* key;
        std::uintmax_t size;
        const char* outcome;
    } sends[] = {{"k5", 8, "Room"}, {"k5", 16, "Room u9/c/k0"}, {"k8", 8, "Room u9/c/k0"},
                 {"k8", 70, "Full"}};
    for (const auto& s : sends)
        EXPECT_EQ(outcome(StagingRoom::make(live, file("u9", s.key, ++at, s.size), "", limits)),
                  s.outcome)
            << s.key << " " << s.size;
}
