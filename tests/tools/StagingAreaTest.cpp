#include "tools/webservice/StagingArea.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>
#include <stdlib.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using ZEL::Web::StagingArea;

namespace {

std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A staging area in a fresh folder with small limits: four files or 100
// bytes per corner, two corners per user, ten minutes.
class StagingAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tarvo-staging-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        StagingArea::Limits limits;
        limits.filesPerCorner = 4;
        limits.bytesPerCorner = 100;
        limits.cornersPerUser = 2;
        limits.maxAgeSeconds = 600;
        area = std::make_unique<StagingArea>((root / "staging").string(), limits);
        now = static_cast<std::int64_t>(std::time(nullptr));
    }
    void TearDown() override
    {
        area.reset();
        std::error_code ec;
        fs::remove_all(root, ec);
    }

    fs::path file(std::int64_t uid, const std::string& address, const std::string& name) const
    {
        return root / "staging" / std::to_string(uid) / StagingArea::addressTag(address) / name;
    }

    // Stores an upload and dates it `age` seconds back, so that the order of
    // the corner's files does not hang on the file system's clock.
    StagingArea::Result put(std::int64_t uid, const std::string& address, const std::string& key,
                            bool project, const std::string& bytes, int age = 0)
    {
        const auto result = area->put(uid, address, key, project, bytes, now);
        const fs::path p = file(uid, address, key + (project ? ".tvm" : ".png"));
        if (result == StagingArea::Result::Stored && age > 0)
            fs::last_write_time(p, fs::last_write_time(p) - std::chrono::seconds(age));
        return result;
    }

    std::string taken(std::int64_t uid, const std::string& address, const std::string& key,
                      bool project, std::int64_t at)
    {
        const fs::path target = root / ("taken-" + key);
        fs::remove(target);
        return area->take(uid, address, key, project, target.string(), at) ? readAll(target)
                                                                          : "<none>";
    }

    fs::path root;
    std::unique_ptr<StagingArea> area;
    std::int64_t now = 0;
};

}  // namespace

TEST_F(StagingAreaTest, AnotherAddressNeitherReplacesNorEvicts)
{
    using R = StagingArea::Result;
    ASSERT_EQ(put(7, "127.0.0.1", "vase", true, "mine", 100), R::Stored);
    ASSERT_EQ(put(7, "127.0.0.1", "vase", false, "my picture", 100), R::Stored);
    // The same user id and key from elsewhere, then a flood of other keys.
    EXPECT_EQ(put(7, "127.0.0.2", "vase", true, "forged", 200), R::Stored);
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(put(7, "127.0.0.2", "k" + std::to_string(i), true, "x"), R::Stored) << i;
    // A third address for the same user is one corner too many.
    EXPECT_EQ(put(7, "::1", "vase", true, "third"), R::Full);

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

// Every client of a machine shares its address: a staged key is written
// once, so another client there cannot swap the file before it is taken.
// Which of two uploads to a key was the user's cannot be told (a file may
// have been planted before the user's), so a disputed key publishes nothing.
TEST_F(StagingAreaTest, AStagedKeyIsWrittenOnceUntilTakenOrExpired)
{
    using R = StagingArea::Result;
    ASSERT_EQ(put(7, "127.0.0.1", "vase", true, "mine"), R::Stored);
    ASSERT_EQ(put(7, "127.0.0.1", "vase", false, "my picture"), R::Stored);
    // A retry with the very same bytes changes nothing and is no error.
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "mine"), R::Stored);
    EXPECT_TRUE(area->has(7, "127.0.0.1", "vase", true, now));
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "forged"), R::Taken);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "mine, longer"), R::Taken);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "mi"), R::Taken);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", false, "forged picture"), R::Taken);
    EXPECT_TRUE(fs::is_empty(root / "staging" / ".incoming"));
    EXPECT_EQ(readAll(file(7, "127.0.0.1", "vase.tvm")), "mine");
    EXPECT_FALSE(area->has(7, "127.0.0.1", "vase", true, now));
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", true, now), "<none>");
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", false, now), "<none>");

    // An expired file no longer holds its key.
    ASSERT_EQ(put(7, "127.0.0.1", "pot", true, "old", 700), R::Stored);
    EXPECT_EQ(put(7, "127.0.0.1", "pot", true, "new"), R::Stored);
    EXPECT_EQ(taken(7, "127.0.0.1", "pot", true, now), "new");
}

TEST_F(StagingAreaTest, ACornerEvictsItsOldestFilesOfOtherDesigns)
{
    using R = StagingArea::Result;
    const std::string ten(10, 'b');
    for (int i = 1; i <= 4; ++i)
        ASSERT_EQ(put(3, "a", "k" + std::to_string(i), false, ten, 100 - i), R::Stored);
    // A fifth file: the oldest goes.
    ASSERT_EQ(put(3, "a", "k5", false, ten, 50), R::Stored);
    EXPECT_FALSE(fs::exists(file(3, "a", "k1.png")));
    // The project of k2 keeps k2's picture (the oldest now) and evicts k3's.
    ASSERT_EQ(put(3, "a", "k2", true, ten, 40), R::Stored);
    EXPECT_TRUE(fs::exists(file(3, "a", "k2.png")));
    EXPECT_FALSE(fs::exists(file(3, "a", "k3.png")));
    // Bytes count too: 90 bytes leave room for one 10-byte file beside them.
    ASSERT_EQ(put(3, "a", "big", true, std::string(90, 'x')), R::Stored);
    std::size_t files = 0;
    for (const auto& entry : fs::directory_iterator(file(3, "a", "")))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u);
    EXPECT_TRUE(fs::exists(file(3, "a", "big.tvm")));
    // Refused: more than a corner holds, or room only by evicting the
    // design's other half.
    EXPECT_EQ(put(3, "a", "huge", true, std::string(101, 'x')), R::Full);
    EXPECT_EQ(put(3, "a", "big", false, std::string(20, 'x')), R::Full);
    EXPECT_TRUE(fs::exists(file(3, "a", "big.tvm")));
    // Nothing of a refused upload stays behind.
    EXPECT_TRUE(fs::is_empty(root / "staging" / ".incoming"));
}

// A client that shares the user's address pushes the user's design out with
// files of its own, then stages its own bytes under the key: the key stays
// held, and is contested, so nothing of it is published.
TEST_F(StagingAreaTest, EvictionNeverHandsAKeyToAnotherUpload)
{
    using R = StagingArea::Result;
    ASSERT_EQ(put(7, "127.0.0.1", "vase", false, "my picture", 100), R::Stored);
    ASSERT_EQ(put(7, "127.0.0.1", "vase", true, "mine", 100), R::Stored);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "forged"), R::Taken);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(put(7, "127.0.0.1", "k" + std::to_string(i), true, "x"), R::Stored) << i;
    ASSERT_FALSE(fs::exists(file(7, "127.0.0.1", "vase.tvm")));
    ASSERT_FALSE(fs::exists(file(7, "127.0.0.1", "vase.png")));
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "forged"), R::Taken);
    EXPECT_EQ(put(7, "127.0.0.1", "vase", false, "forged picture"), R::Taken);
    EXPECT_FALSE(area->has(7, "127.0.0.1", "vase", true, now));
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", true, now), "<none>");
    EXPECT_EQ(taken(7, "127.0.0.1", "vase", false, now), "<none>");

    // Evicted without any dispute: the key is still not free for another
    // upload of the evicted kind.
    ASSERT_EQ(put(8, "127.0.0.1", "pot", true, "mine", 100), R::Stored);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(put(8, "127.0.0.1", "f" + std::to_string(i), true, "y"), R::Stored) << i;
    EXPECT_EQ(put(8, "127.0.0.1", "pot", true, "forged"), R::Taken);
    EXPECT_EQ(taken(8, "127.0.0.1", "pot", true, now), "<none>");

    // A picture planted before the user's: the user's is refused, and the
    // design is not published with the planted one.
    ASSERT_EQ(put(9, "127.0.0.1", "cup", false, "planted"), R::Stored);
    EXPECT_EQ(put(9, "127.0.0.1", "cup", false, "the user's picture"), R::Taken);
    ASSERT_EQ(put(9, "127.0.0.1", "cup", true, "the user's design"), R::Stored);
    EXPECT_FALSE(area->has(9, "127.0.0.1", "cup", true, now));
    EXPECT_EQ(taken(9, "127.0.0.1", "cup", true, now), "<none>");
    EXPECT_EQ(taken(9, "127.0.0.1", "cup", false, now), "<none>");

    // The marks go with the time their files would have had.
    area->sweep(now + 700);
    EXPECT_FALSE(fs::exists(root / "staging" / "7"));
    EXPECT_EQ(put(7, "127.0.0.1", "vase", true, "mine, later"), R::Stored);
}

// Eviction marks are bounded: past them, an upload that needs room is
// refused instead of pushing out more keys.
TEST_F(StagingAreaTest, ACornerHoldsBoundedMarks)
{
    using R = StagingArea::Result;
    const std::size_t marks = area->limits().holdsPerCorner;
    for (std::size_t i = 0; i < marks + 4; ++i)
        ASSERT_EQ(put(4, "a", "m" + std::to_string(i), true, "z"), R::Stored) << i;
    EXPECT_EQ(put(4, "a", "one-more", true, "z"), R::Full);
    std::size_t held = 0;
    for (const auto& entry : fs::directory_iterator(file(4, "a", ".held")))
        held += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(held, marks);
}

// Uploads of one key at the same moment each write their own temporary
// file: exactly one is stored, whole, and nothing is left behind. The
// writers wait for each other and start together, so that their writes
// overlap even where the threads would otherwise run one after another (a
// loaded machine); with a temporary name shared by the key, one upload
// would rename the others' half-written bytes into place.
TEST_F(StagingAreaTest, TwoWritesOfOneKeyAtOnceNeverShareATemporaryName)
{
    StagingArea::Limits limits;
    StagingArea wide((root / "wide").string(), limits);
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
        int stored = -1;
        for (int i = 0; i < kWriters; ++i) {
            if (results[i] == StagingArea::Result::Stored) {
                EXPECT_EQ(stored, -1) << "two uploads stored under one key";
                stored = i;
            } else {
                EXPECT_EQ(results[i], StagingArea::Result::Taken) << i;
            }
        }
        ASSERT_GE(stored, 0);
        const fs::path target = root / "wide" / "1" / "127.0.0.1" / (key + ".tvm");
        EXPECT_TRUE(readAll(target) == bytes[stored]) << "the stored file is not the upload's";
        EXPECT_TRUE(fs::is_empty(root / "wide" / ".incoming"));
    }
}

TEST_F(StagingAreaTest, OldUploadsAreNeverTakenAndAreSweptAway)
{
    ASSERT_EQ(put(5, "127.0.0.1", "vase", true, "p"), StagingArea::Result::Stored);
    // A file of an older layout, straight in the user's folder.
    std::ofstream(root / "staging" / "5" / "vase.tvm") << "old";
    // Ten minutes after the file was written (the clock may have ticked
    // since the test took its time).
    struct stat info {};
    ASSERT_EQ(::stat(file(5, "127.0.0.1", "vase.tvm").c_str(), &info), 0);
    const std::int64_t later = static_cast<std::int64_t>(info.st_mtime) + 600;
    EXPECT_TRUE(area->has(5, "127.0.0.1", "vase", true, now));
    EXPECT_FALSE(area->has(5, "127.0.0.1", "vase", true, later));
    EXPECT_EQ(taken(5, "127.0.0.1", "vase", true, later), "<none>");
    area->sweep(later);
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
