#include "ScratchFolder.h"

#include "tools/webservice/StagingArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace ZEL::Web {

// Names in failure messages.
void PrintTo(StagingArea::Result r, std::ostream* os)
{
    const char* names[] = {"Stored", "ShareFull", "Full", "Failed"};
    *os << names[static_cast<int>(r)];
}

void PrintTo(StagingArea::Design d, std::ostream* os)
{
    const char* names[] = {"Whole", "ProjectAlone", "PictureLost", "NoProject", "Failed"};
    *os << names[static_cast<int>(d)];
}

}  // namespace ZEL::Web

using ZEL::Web::StagingArea;
using R = StagingArea::Result;
using D = StagingArea::Design;

namespace {

// A staging area in a fresh folder with small limits: four files per
// corner, two corners and 100 bytes per user, 250 bytes in all, ten
// minutes. Its clock is the test's: `now` moves only when a test moves it.
class StagingAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(root.empty());
        limits.filesPerCorner = 4;
        limits.cornersPerUser = 2;
        limits.bytesPerUser = 100;
        limits.totalBytes = 250;
        limits.maxAgeSeconds = 600;
        area = std::make_unique<StagingArea>((root / "staging").string(), limits);
    }
    void TearDown() override { area.reset(); }

    fs::path file(std::int64_t uid, const std::string& address, const std::string& name) const
    {
        return root / "staging" / std::to_string(uid) / StagingArea::addressTag(address) / name;
    }

    // Stores an upload `age` seconds before now.
    R put(std::int64_t uid, const std::string& address, const std::string& key, bool project,
          const std::string& bytes, int age = 0)
    {
        return area->put(uid, address, key, project, bytes, now - age);
    }

    std::string taken(std::int64_t uid, const std::string& address, const std::string& key,
                      bool project, std::int64_t at)
    {
        const fs::path target = root / ("taken-" + key);
        fs::remove(target);
        return area->take(uid, address, key, project, target.string(), at) ? ScratchFolder::read(target)
                                                                          : "<none>";
    }

    // The area's files by user, address and name, sorted, marks (empty
    // files) with a "-" after their name: "1/a/k.png 1/a/k.tvm- 2/b/m.tvm".
    std::string contents() const
    {
        std::vector<std::string> names;
        const fs::path staging = root / "staging";
        for (auto it = fs::recursive_directory_iterator(staging); it != fs::recursive_directory_iterator();
             ++it) {
            if (it->path() == staging / ".incoming") {
                it.disable_recursion_pending();
                continue;
            }
            if (it->is_regular_file())
                names.push_back(fs::relative(it->path(), staging).string()
                                + (it->file_size() == 0 ? "-" : ""));
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const std::string& n : names)
            text += (text.empty() ? "" : " ") + n;
        return text;
    }

    ScratchFolder scratch;
    const fs::path root = scratch.path();
    StagingArea::Limits limits;
    std::unique_ptr<StagingArea> area;
    std::int64_t now = 1700000000;
};

}  // namespace

// Each user holds at most a share of the area, and room for it comes from
// the user's own oldest files, never the other half of its own design.
// Past the total, room comes only from users above the even share of it
// among those holding files (the uploader counted), their oldest first: a
// user below it always gets room, one above it gets room only from its own
// files. Files dropped stay as marks ("-").
TEST_F(StagingAreaTest, AUserHoldsAtMostTheirShareAndRoomComesFromThoseAboveTheEvenShare)
{
    const struct Step {
        int at;  // seconds after the start
        std::int64_t uid;
        const char* address;
        const char* key;
        bool project;
        std::size_t size;
        R result;
        const char* contents;  // the area afterwards
    } steps[] = {
        {0, 1, "a", "k1", false, 30, R::Stored, "1/a/k1.png"},
        {1, 1, "a", "k1", true, 60, R::Stored, "1/a/k1.png 1/a/k1.tvm"},
        {2, 2, "b", "m1", true, 90, R::Stored, "1/a/k1.png 1/a/k1.tvm 2/b/m1.tvm"},
        {3, 3, "c", "n1", true, 60, R::Stored, "1/a/k1.png 1/a/k1.tvm 2/b/m1.tvm 3/c/n1.tvm"},
        // The total is reached: a newcomer below the even share (62 of
        // four holders) gets room from users 1 and 2 (90 each), the oldest
        // file first; user 3 (60) keeps its files.
        {4, 4, "d", "q1", false, 20, R::Stored,
         "1/a/k1.png- 1/a/k1.tvm 2/b/m1.tvm 3/c/n1.tvm 4/d/q1.png"},
        // Above the even share with the upload, user 1 makes room from its
        // own oldest file, though user 2's is older.
        {5, 1, "a", "k2", false, 40, R::Stored,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 2/b/m1.tvm 3/c/n1.tvm 4/d/q1.png"},
        // Room only by dropping the other half of its own design, or more
        // than a share on its own: refused, nothing goes.
        {6, 1, "a", "k2", true, 95, R::ShareFull,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 2/b/m1.tvm 3/c/n1.tvm 4/d/q1.png"},
        {7, 1, "a", "k3", true, 101, R::ShareFull,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 2/b/m1.tvm 3/c/n1.tvm 4/d/q1.png"},
        // The user's second corner takes from the same share; a third
        // corner is refused.
        {8, 1, "e", "k4", true, 40, R::Stored,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 1/e/k4.tvm 2/b/m1.tvm 3/c/n1.tvm 4/d/q1.png"},
        {9, 1, "f", "k5", true, 1, R::ShareFull,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 1/e/k4.tvm 2/b/m1.tvm 3/c/n1.tvm 4/d/q1.png"},
        // Past its share a user's own oldest go, whatever the total.
        {10, 2, "b", "m2", false, 20, R::Stored,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 1/e/k4.tvm 2/b/m1.tvm- 2/b/m2.png 3/c/n1.tvm "
         "4/d/q1.png"},
        // A newcomer above the even share (50 of five) with the upload
        // alone is refused: it takes from no one.
        {11, 5, "g", "r1", true, 75, R::Full,
         "1/a/k1.png- 1/a/k1.tvm- 1/a/k2.png 1/e/k4.tvm 2/b/m1.tvm- 2/b/m2.png 3/c/n1.tvm "
         "4/d/q1.png"},
        // Once the files expire (leaving marks for a while) there is room
        // again.
        {614, 5, "g", "r1", true, 75, R::Stored,
         "1/a/k2.png- 1/e/k4.tvm- 2/b/m2.png- 3/c/n1.tvm- 4/d/q1.png- 5/g/r1.tvm"},
    };
    const std::int64_t start = now;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << "at " << s.at << ": user " << s.uid << " " << s.key
                                          << (s.project ? ".tvm" : ".png"));
        now = start + s.at;
        EXPECT_EQ(put(s.uid, s.address, s.key, s.project, std::string(s.size, 'x')), s.result);
        EXPECT_EQ(contents(), s.contents);
    }
    EXPECT_TRUE(fs::is_empty(root / "staging" / ".incoming"));
}

// What the design form finds of a design, and what takeDesign takes: both
// halves or the project alone, but nothing when the picture sent for it is
// gone (dropped for the user's newer uploads, or expired, each half living
// its own time from its upload), nor without a project; the staged half
// then stays.
TEST_F(StagingAreaTest, ADesignIsTakenWholeOrNotAtAll)
{
    const struct Case {
        const char* name;
        std::function<void()> stage;  // stages key "v" of user 1 at "a"
        int after;  // seconds after the staging that the design form comes
        D found;
    } cases[] = {
        {"both halves",
         [this] {
             put(1, "a", "v", false, "picture");
             put(1, "a", "v", true, "project");
         },
         0, D::Whole},
        {"project first, then the picture",
         [this] {
             put(1, "a", "v", true, "project");
             put(1, "a", "v", false, "picture");
         },
         0, D::Whole},
        {"each half within its own life",
         [this] {
             put(1, "a", "v", false, "picture", 500);
             put(1, "a", "v", true, "project", 100);
         },
         99, D::Whole},
        // Nothing extends a staged file's life: not the other half, nor
        // sending that half again.
        {"the project sent again does not keep the picture",
         [this] {
             put(1, "a", "v", false, "picture", 599);
             put(1, "a", "v", true, "project", 300);
             put(1, "a", "v", true, "project", 10);
         },
         1, D::PictureLost},
        {"the picture sent again does not keep the project",
         [this] {
             put(1, "a", "v", true, "project", 599);
             put(1, "a", "v", false, "picture", 300);
             put(1, "a", "v", false, "picture", 10);
         },
         1, D::NoProject},
        {"no picture sent", [this] { put(1, "a", "v", true, "project"); }, 0,
         D::ProjectAlone},
        {"picture expired before the project came",
         [this] {
             put(1, "a", "v", false, "picture", 601);
             put(1, "a", "v", true, "project");
         },
         0, D::PictureLost},
        {"picture expired and swept long before the project came",
         [this] {
             put(1, "a", "v", false, "picture", 1190);
             area->sweep(now - 1);
             put(1, "a", "v", true, "project");
         },
         500, D::PictureLost},
        {"picture dropped for the user's newer uploads",
         [this] {
             put(1, "a", "v", false, "picture", 3);
             put(1, "a", "v", true, std::string(30, 't'), 2);
             put(1, "b", "w", true, std::string(70, 'w'), 1);
         },
         0, D::PictureLost},
        {"picture only", [this] { put(1, "a", "v", false, "picture"); }, 0,
         D::NoProject},
        {"nothing sent", [] {}, 0, D::NoProject},
        {"both expired",
         [this] {
             put(1, "a", "v", false, "picture", 700);
             put(1, "a", "v", true, "project", 601);
         },
         0, D::NoProject},
        {"another user's design of that name",
         [this] {
             put(2, "a", "v", false, "picture");
             put(2, "a", "v", true, "project");
         },
         0, D::NoProject},
    };
    const std::int64_t start = now;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        now = start;
        area = std::make_unique<StagingArea>((root / c.name).string(), limits);
        c.stage();
        const std::int64_t at = now + c.after;
        EXPECT_EQ(area->design(1, "a", "v", at), c.found);
        const fs::path project = root / "project";
        const fs::path picture = root / "picture";
        fs::remove(project);
        fs::remove(picture);
        EXPECT_EQ(area->takeDesign(1, "a", "v", project.string(), picture.string(), at), c.found);
        const bool taken = c.found == D::Whole || c.found == D::ProjectAlone;
        EXPECT_EQ(taken ? ScratchFolder::read(project) : "<none>", taken ? "project" : "<none>");
        EXPECT_EQ(fs::exists(picture) ? ScratchFolder::read(picture) : "<none>",
                  c.found == D::Whole ? "picture" : "<none>");
        // Taken once; anything else is left as it was, for a retry.
        EXPECT_EQ(area->design(1, "a", "v", at), taken ? D::NoProject : c.found);
    }
}

TEST_F(StagingAreaTest, AnotherAddressNeitherReplacesNorEvicts)
{
    ASSERT_EQ(put(7, "127.0.0.1", "vase", true, "mine", 100), R::Stored);
    ASSERT_EQ(put(7, "127.0.0.1", "vase", false, "my picture", 100), R::Stored);
    // The same user id and key from elsewhere, then a flood of other keys.
    EXPECT_EQ(put(7, "127.0.0.2", "vase", true, "forged", 50), R::Stored);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(put(7, "127.0.0.2", "k" + std::to_string(i), true, "x"), R::Stored) << i;
    // A third address for the same user is one corner too many.
    EXPECT_EQ(put(7, "::1", "vase", true, "third"), R::ShareFull);

    EXPECT_EQ(taken(7, "127.0.0.1", "vase", true, now), "mine");
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", false, now), "my picture");
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", true, now), "<none>");  // taken once
    EXPECT_EQ(taken(8, "127.0.0.2", "vase", true, now), "<none>");  // another user's id
    // The flood only pushed out the older files of its own corner.
    EXPECT_EQ(taken(7, "127.0.0.2", "vase", true, now), "<none>");
    EXPECT_EQ(taken(7, "127.0.0.2", "k19", true, now), "x");
    // Once taken, the key may be staged anew.
    ASSERT_EQ(put(7, "127.0.0.1", "vase", true, "mine, again"), R::Stored);
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", true, now), "mine, again");
}

// Only the user's own uploads come here: an upload to a key replaces the
// file of that key and kind (a retry, or the next version), keeps the other
// half of the design, and touches no other user's file of the same key.
TEST_F(StagingAreaTest, AnUploadReplacesItsOwnKey)
{
    ASSERT_EQ(put(7, "127.0.0.1", "vase", false, "my picture"), R::Stored);
    ASSERT_EQ(put(7, "127.0.0.1", "vase", true, "draft"), R::Stored);
    ASSERT_EQ(put(8, "127.0.0.1", "vase", true, "another user's vase"), R::Stored);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "final"), R::Stored);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "final"), R::Stored);  // the retry
    EXPECT_TRUE(fs::is_empty(root / "staging" / ".incoming"));
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", true, now), "final");
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", false, now), "my picture");
    EXPECT_EQ(taken(8, "127.0.0.1", "vase", true, now), "another user's vase");
}

// The area's folders are the service's own even where the umask would
// leave them open: what waits there is no other account's to list.
TEST_F(StagingAreaTest, ItsFoldersAreOpenToNoOtherAccount)
{
    const mode_t before = ::umask(022);
    ASSERT_EQ(put(7, "127.0.0.1", "vase", false, "my picture"), R::Stored);
    ::umask(before);
    const fs::path user = root / "staging" / "7";
    for (const fs::path& folder : {root / "staging" / ".incoming", user,
                                   user / StagingArea::addressTag("127.0.0.1")}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
        EXPECT_EQ(st.st_mode & 077, 0u) << folder;
    }
}

TEST_F(StagingAreaTest, ACornerDropsItsOldestFilesOfOtherDesigns)
{
    const std::string ten(10, 'b');
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(put(3, "a", "k" + std::to_string(i), false, ten, 100 - i), R::Stored);
    // A fifth file: the oldest goes.
    ASSERT_EQ(put(3, "a", "k5", false, ten, 50), R::Stored);
    EXPECT_FALSE(area->has(3, "a", "k1", false, now));
    // The project of k2 keeps k2's picture (the oldest now) and drops k3's.
    ASSERT_EQ(put(3, "a", "k2", true, ten, 40), R::Stored);
    EXPECT_TRUE(area->has(3, "a", "k2", false, now));
    EXPECT_FALSE(area->has(3, "a", "k3", false, now));
    // Bytes count too: 90 bytes leave room for one 10-byte file beside them.
    ASSERT_EQ(put(3, "a", "big", true, std::string(90, 'x')), R::Stored);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(file(3, "a", "")))
        files += entry.is_regular_file() && entry.file_size() > 0 ? 1 : 0;
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(area->has(3, "a", "big", true, now));
    // Refused: more than a share, or room only by dropping the design's
    // other half.
    EXPECT_EQ(put(3, "a", "huge", true, std::string(101, 'x')), R::ShareFull);
    EXPECT_EQ(put(3, "a", "big", false, std::string(20, 'x')), R::ShareFull);
    EXPECT_TRUE(area->has(3, "a", "big", true, now));
    // Nothing of a refused upload stays behind.
    EXPECT_TRUE(fs::is_empty(root / "staging" / ".incoming"));
}

// Marks cost no bytes, but each is a file: a user who sends key after key
// leaves at most a corner's count of them.
TEST_F(StagingAreaTest, MarksAreBoundedByTheCornersCount)
{
    for (int i = 0; i < 40; ++i) {
        ++now;
        ASSERT_EQ(put(5, "a", "k" + std::to_string(i), true, "x"), R::Stored) << i;
    }
    std::size_t files = 0;
    std::size_t marks = 0;
    for (const auto& entry : fs::directory_iterator(file(5, "a", ""))) {
        files += entry.file_size() > 0 ? 1 : 0;
        marks += entry.file_size() == 0 ? 1 : 0;
    }
    EXPECT_EQ(files, limits.filesPerCorner);
    EXPECT_EQ(marks, limits.filesPerCorner);
    EXPECT_TRUE(area->has(5, "a", "k39", true, now));
}

// The mark of a picture that expired stays as long as its project waits,
// however many newer marks its corner holds, so that the design is never
// published without the picture sent for it.
TEST_F(StagingAreaTest, AMarkLastsAsLongAsItsDesignWaits)
{
    ASSERT_EQ(put(5, "a", "v", false, "picture", 650), R::Stored);
    ASSERT_EQ(put(5, "a", "v", true, "project", 150), R::Stored);
    // More marks than a corner keeps, all newer than the picture's.
    for (int i = 0; i < 6; ++i) {
        const fs::path mark = file(5, "a", "m" + std::to_string(i) + ".tvm");
        std::ofstream{mark};
        const auto projectTime = fs::last_write_time(file(5, "a", "v.tvm"));
        fs::last_write_time(mark, projectTime + std::chrono::seconds(140));
    }
    area->sweep(now);
    EXPECT_EQ(contents(), "5/a/m3.tvm- 5/a/m4.tvm- 5/a/m5.tvm- 5/a/v.png- 5/a/v.tvm");
    EXPECT_EQ(area->design(5, "a", "v", now + 449), D::PictureLost);
    // Once the project has gone, the mark lasts its own time only.
    EXPECT_EQ(area->design(5, "a", "v", now + 450), D::NoProject);
    area->sweep(now + 550);
    EXPECT_EQ(contents().find("v.png"), std::string::npos) << contents();
}

// A user's oldest file is the one whose upload began first, to the place
// within its second, however long each write took and across a restart.
TEST_F(StagingAreaTest, UploadsOfOneSecondGoInTheOrderTheyBegan)
{
    StagingArea::Limits wide;
    wide.bytesPerUser = 48ull * 1024 * 1024;
    const fs::path folder = root / "wide";
    StagingArea big(folder.string(), wide);
    // A long write that began first, and a short one begun while it ran
    // (or after it, on a machine fast enough): the long one is older.
    StagingArea::Result slow = R::Failed;
    std::atomic<bool> done{false};
    std::thread writer([&] {
        slow = big.put(1, "a", "long", true, std::string(32u * 1024 * 1024, 'l'), now);
        done = true;
    });
    for (int i = 0; i < 60000 && !done && fs::is_empty(folder / ".incoming"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(big.put(1, "a", "short", true, "s", now), R::Stored);
    writer.join();
    ASSERT_EQ(slow, R::Stored);
    // Past the share: the older one goes.
    ASSERT_EQ(big.put(1, "a", "next", true, std::string(16u * 1024 * 1024, 'n'), now), R::Stored);
    EXPECT_FALSE(big.has(1, "a", "long", true, now));
    EXPECT_TRUE(big.has(1, "a", "short", true, now));

    // A restarted area places its uploads after those of the same second
    // it finds (which a tie would order by name, the other way here).
    ASSERT_EQ(put(2, "a", "z1", true, std::string(60, 'z')), R::Stored);
    area = std::make_unique<StagingArea>((root / "staging").string(), limits);
    ASSERT_EQ(put(2, "a", "a2", true, std::string(30, 'a')), R::Stored);
    ASSERT_EQ(put(2, "a", "m3", true, std::string(30, 'm')), R::Stored);
    EXPECT_EQ(contents(), "2/a/a2.tvm 2/a/m3.tvm 2/a/z1.tvm-");
}

// Uploads of one key at the same moment each write their own temporary
// file: the one staged is one of them, whole, and nothing is left behind.
// The writers wait for each other and start together, so that their
// writes overlap even where the threads would otherwise run one after
// another (a loaded machine); with a temporary name shared by the key,
// one upload would rename the others' half-written bytes into place.
TEST_F(StagingAreaTest, TwoWritesOfOneKeyAtOnceNeverShareATemporaryName)
{
    StagingArea wide((root / "wide").string(), StagingArea::Limits());
    constexpr int kWriters = 8;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string key = "same" + std::to_string(round);
        std::vector<std::string> bytes;
        for (int i = 0; i < kWriters; ++i)
            bytes.push_back(std::string(std::size_t(2 + i) * 1024 * 1024, char('a' + i)));
        std::vector<StagingArea::Result> results(kWriters);
        std::atomic<int> ready{0};
        std::vector<std::thread> writers;
        for (int i = 0; i < kWriters; ++i)
            writers.emplace_back([&, i] {
                ready.fetch_add(1);
                while (ready.load() < kWriters)
                    std::this_thread::yield();
                results[i] = wide.put(1, "127.0.0.1", key, true, bytes[i], now);
            });
        for (auto& w : writers)
            w.join();
        for (int i = 0; i < kWriters; ++i)
            EXPECT_EQ(results[i], StagingArea::Result::Stored) << i;
        const fs::path target = root / "wide" / "1" / "127.0.0.1" / (key + ".tvm");
        const std::string staged = ScratchFolder::read(target);
        EXPECT_TRUE(std::find(bytes.begin(), bytes.end(), staged) != bytes.end())
            << "the staged file is none of the uploads, whole";
        EXPECT_TRUE(fs::is_empty(root / "wide" / ".incoming"));
    }
}

// An expired file is never taken; a pass empties it at once (a mark), and
// the mark goes once it has expired too.
TEST_F(StagingAreaTest, OldUploadsAreNeverTakenAndAreSweptAway)
{
    ASSERT_EQ(put(5, "127.0.0.1", "vase", true, "p"), R::Stored);
    // Files of older layouts: straight in the user's folder, or marks of a
    // corner's keys.
    std::ofstream(root / "staging" / "5" / "vase.tvm") << "old";
    fs::create_directories(file(5, "127.0.0.1", ".held"));
    std::ofstream(file(5, "127.0.0.1", ".held/vase")) << "t";
    const std::int64_t later = now + 600;
    EXPECT_TRUE(area->has(5, "127.0.0.1", "vase", true, later - 1));
    EXPECT_FALSE(area->has(5, "127.0.0.1", "vase", true, later));
    EXPECT_EQ(taken(5, "127.0.0.1", "vase", true, later), "<none>");
    area->sweep(later);
    EXPECT_EQ(contents(), "5/127.0.0.1/vase.tvm-");
    area->sweep(later + 600);
    EXPECT_FALSE(fs::exists(root / "staging" / "5"));
    EXPECT_TRUE(fs::is_directory(root / "staging" / ".incoming"));
}

TEST(StagingAreaAddress, TagsAreFolderNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"127.0.0.1", "127.0.0.1"}, {"::1", "__1"}, {"::ffff:10.0.0.1", "__ffff_10.0.0.1"},
        {"", "_"}, {"..", "_.."}, {"a/../b", "a_.._b"}};
    for (const auto& c : cases)
        EXPECT_EQ(StagingArea::addressTag(c.first), c.second) << c.first;
}
