#include "tools/webservice/StagingArea.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Only the user's own uploads come here: an upload to a key replaces the
// file of that key and kind (a retry, or the next version), keeps the other
// half of the design, and touches no other user's file of the same key.
TEST_F(StagingAreaTest, AnUploadReplacesItsOwnKey)
{
    using R = StagingArea::Result;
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

// All corners together hold at most the total bound: a new upload evicts the
// oldest staged files, whoever sent them, but never the other half of its
// own design, and evicts nothing when even that would not make room.
TEST_F(StagingAreaTest, TheTotalBoundEvictsTheOldestFilesFirst)
{
    using R = StagingArea::Result;
    StagingArea::Limits limits = area->limits();
    limits.totalBytes = 100;
    area = std::make_unique<StagingArea>((root / "staging").string(), limits);
    const std::string thirty(30, 't');
    ASSERT_EQ(put(1, "127.0.0.2", "a", true, thirty, 50), R::Stored);
    ASSERT_EQ(put(2, "127.0.0.3", "b", true, thirty, 40), R::Stored);
    ASSERT_EQ(put(3, "127.0.0.4", "c", true, thirty, 30), R::Stored);
    ASSERT_EQ(put(4, "127.0.0.1", "d", true, thirty, 20), R::Stored);
    EXPECT_FALSE(area->has(1, "127.0.0.2", "a", true, now));
    EXPECT_TRUE(area->has(2, "127.0.0.3", "b", true, now));

    // The picture of b: b's project, the oldest now, stays beside it.
    ASSERT_EQ(put(2, "127.0.0.3", "b", false, thirty), R::Stored);
    EXPECT_TRUE(area->has(2, "127.0.0.3", "b", true, now));
    EXPECT_FALSE(area->has(3, "127.0.0.4", "c", true, now));
    EXPECT_TRUE(area->has(4, "127.0.0.1", "d", true, now));

    // A larger project of b fits only by evicting its own picture: refused,
    // with d left in place; a file replaced makes room of its own.
    EXPECT_EQ(put(2, "127.0.0.3", "b", true, std::string(75, 'x')), R::Full);
    EXPECT_TRUE(area->has(4, "127.0.0.1", "d", true, now));
    EXPECT_EQ(put(4, "127.0.0.1", "d", true, std::string(40, 'y')), R::Stored);
    EXPECT_EQ(taken(2, "127.0.0.3", "b", true, now), thirty);
    EXPECT_EQ(put(5, "127.0.0.1", "e", true, std::string(101, 'z')), R::Full);
    EXPECT_TRUE(fs::is_empty(root / "staging" / ".incoming"));
}

// Uploads of one key at the same moment each write their own temporary
// file: the one staged is one of them, whole, and nothing is left behind.
// The writers wait for each other and start together, so that their
// writes overlap even where the threads would otherwise run one after
// another (a loaded machine); with a temporary name shared by the key,
// one upload would rename the others' half-written bytes into place.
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
        for (int i = 0; i < kWriters; ++i)
            EXPECT_EQ(results[i], StagingArea::Result::Stored) << i;
        const fs::path target = root / "wide" / "1" / "127.0.0.1" / (key + ".tvm");
        const std::string staged = readAll(target);
        EXPECT_TRUE(std::find(bytes.begin(), bytes.end(), staged) != bytes.end())
            << "the staged file is none of the uploads, whole";
        EXPECT_TRUE(fs::is_empty(root / "wide" / ".incoming"));
    }
}

TEST_F(StagingAreaTest, OldUploadsAreNeverTakenAndAreSweptAway)
{
    ASSERT_EQ(put(5, "127.0.0.1", "vase", true, "p"), StagingArea::Result::Stored);
    // Files of older layouts: straight in the user's folder, or marks of a
    // corner's keys.
    std::ofstream(root / "staging" / "5" / "vase.tvm") << "old";
    fs::create_directories(file(5, "127.0.0.1", ".held"));
    std::ofstream(file(5, "127.0.0.1", ".held/vase")) << "t";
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
