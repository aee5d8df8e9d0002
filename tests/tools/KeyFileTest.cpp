/*
 * Tests KeyFile::loadOrMake on scratch folders. A new key is made once, readable only by its
 * owner, and read back later. Concurrent first loads agree on one key. Unsuitable files, links and
 * folders are refused and left as they are. A file size limit makes creation fail with StorageFull
 * and leaves nothing behind.
 */
#include "ScratchFolder.h"

#include "tools/webservice/KeyFile.h"
#include "tools/webservice/PasswordHash.h"
#include "tools/webservice/StorageFull.h"
#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>
#include <vector>

using ZEL::Web::KeyFile;

namespace {

constexpr std::size_t kSize = 32;

// Counts every entry in the folder, partial or temporary files included, so a test can show that
// nothing extra was left.
std::size_t entriesIn(const std::string& folder)
{
    std::size_t n = 0;
    for (auto it = std::filesystem::directory_iterator(folder);
         it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

}  // namespace

// The first load makes the key, for its owner's eyes only; every later one
// reads that key back, and nothing else is left in the folder.
TEST(KeyFile, MadeOnceOwnerOnlyAndReadBack)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    const std::string path = folder + "/service.key";
    const std::string key = KeyFile::loadOrMake(path, kSize);
    ASSERT_EQ(key.size(), kSize);
    // A key of only zero bytes would count as not made.
    EXPECT_NE(key, std::string(kSize, '\0'));
    EXPECT_EQ(ScratchFolder::read(path), key);
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    // Masking with 0777 drops the type bits; only the owner's read and write bits may remain.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A second load returns the same key and adds no file, so the folder holds exactly one entry.
    EXPECT_EQ(KeyFile::loadOrMake(path, kSize), key);
    EXPECT_EQ(entriesIn(folder), 1u);
}

// Processes starting at once on a new folder all end up with one key.
TEST(KeyFile, LoadsAtOnceOnANewPathGetOneKey)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    // Each round uses a path that does not exist yet, and eight threads race to make its key;
    // twenty rounds give the race more chances to show.
    for (int round = 0; round < 20; ++round) {
        const std::string path = folder + "/race-" + std::to_string(round) + ".key";
        std::vector<std::string> keys(8);
        std::vector<std::thread> loaders;
        for (std::string& key : keys)
            loaders.emplace_back([&key, &path] { key = KeyFile::loadOrMake(path, kSize); });
        for (std::thread& t : loaders)
            t.join();
        for (const std::string& key : keys)
            EXPECT_EQ(key, keys.front()) << round;
        EXPECT_EQ(ScratchFolder::read(path), keys.front()) << round;
    }
    // Twenty rounds leave twenty key files; any further entry would be a part left by a thread
    // that lost the race.
    EXPECT_EQ(entriesIn(folder), 20u) << "no parts left behind";
}

// What is at the path and cannot be the service's secret is refused, and
// left as it is.
TEST(KeyFile, RefusesWhatOthersCouldReadOrIsNoKey)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    const std::string good = folder + "/good.key";
    const std::string goodKey = KeyFile::loadOrMake(good, kSize);

    // Each case is a file that must be refused: a mode that gives the group or others any access,
    // or content whose length is not kSize.
    const struct {
        const char* what;
        std::string content;
        mode_t mode;
    } files[] = {
        {"readable by all", std::string(kSize, 'a'), 0644},
        {"readable by the group", std::string(kSize, 'a'), 0640},
        {"writable by others", std::string(kSize, 'a'), 0602},
        {"too short", std::string(kSize - 1, 'a'), 0600},
        {"too long", std::string(kSize + 1, 'a'), 0600},
        {"empty", "", 0600},
    };
    for (const auto& f : files) {
        const std::string path = folder + "/" + f.what + ".key";
        std::ofstream(path, std::ios::binary) << f.content;
        ASSERT_EQ(::chmod(path.c_str(), f.mode), 0);
        EXPECT_THROW(KeyFile::loadOrMake(path, kSize), std::runtime_error) << f.what;
        // The refused file keeps its content, so a failed load never overwrites what was there.
        EXPECT_EQ(ScratchFolder::read(path), f.content) << f.what;
    }

    const std::string link = folder + "/link.key";
    // A link is refused even though it points at a valid key.
    ASSERT_EQ(::symlink(good.c_str(), link.c_str()), 0);
    EXPECT_THROW(KeyFile::loadOrMake(link, kSize), std::runtime_error) << "a link";
    const std::string dir = folder + "/folder.key";
    std::filesystem::create_directory(dir);
    EXPECT_THROW(KeyFile::loadOrMake(dir, kSize), std::runtime_error) << "a folder";
    EXPECT_THROW(KeyFile::loadOrMake(folder + "/missing/sub.key", kSize), std::runtime_error)
        << "no folder to make it in";
    // After all the refusals, the valid key still loads unchanged.
    EXPECT_EQ(KeyFile::loadOrMake(good, kSize), goodKey);
}

// A folder with no room for the key says so, and keeps no part of it.
TEST(KeyFile, NoRoomLeavesNothing)
{
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ScratchFolder scratch;
    const std::string folder = scratch.path().string();
    ASSERT_FALSE(folder.empty());
    {
        // The limit is kSize / 2, 16 bytes, so writing the 32-byte key exceeds it while this block
        // runs.
        ScopedFileSizeLimit limit(kSize / 2);
        ASSERT_TRUE(limit.isApplied());
        EXPECT_THROW(KeyFile::loadOrMake(folder + "/service.key", kSize), ZEL::Web::StorageFull);
    }
    // Once the limit is lifted, the folder must be empty, with no key and no partial file.
    EXPECT_EQ(entriesIn(folder), 0u);
}
