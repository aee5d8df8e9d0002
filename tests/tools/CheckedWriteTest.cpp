// The service's one write of the files it is sent: whole, or nothing and the
// earlier file kept. A process file size limit makes the disk "full" for
// real (see support/ScopedFileSizeLimit.h).

#include "ScratchFolder.h"
#include "support/ScopedFileSizeLimit.h"

#include "tools/webservice/CheckedWrite.h"
#include "tools/webservice/StorageFull.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;
using ZEL::Web::CheckedWrite;
using ZEL::Web::StorageFull;

namespace {

std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CheckedWriteTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_FALSE(dir.empty()); }

    // What a write says with room for `room` bytes a file: "written",
    // "failed" or "full".
    static std::string writeWithRoom(rlim_t room, const std::function<bool()>& write)
    {
        ScopedFileSizeLimit limit(room);
        if (!limit.isApplied())
            return "no limit";
        try {
            return write() ? "written" : "failed";
        } catch (const StorageFull&) {
            return "full";
        }
    }

    ScratchFolder scratch;
    const fs::path dir = scratch.path();
    const std::string bytes = std::string(64 * 1024, 'n') + "the last byte";
};

}  // namespace

// With room for none, half or all but the last byte, replace() throws
// StorageFull and leaves the earlier file byte for byte, and no other file
// beside it; with room for exactly the whole file it puts it in place.
TEST_F(CheckedWriteTest, AReplacementIsWholeOrTheEarlierFileStays)
{
    const fs::path target = dir / "avatar.png";
    std::ofstream(target) << "the earlier picture";
    const std::vector<std::string> names = namesIn(dir);
    for (const rlim_t room : {rlim_t(0), rlim_t(bytes.size() / 2), rlim_t(bytes.size() - 1)}) {
        SCOPED_TRACE(::testing::Message() << "room for " << room << " of " << bytes.size());
        EXPECT_EQ(writeWithRoom(room, [&] { return CheckedWrite::replace(target.string(), bytes); }),
                  "full");
        EXPECT_EQ(ScratchFolder::read(target), "the earlier picture");
        EXPECT_EQ(namesIn(dir), names);
    }
    EXPECT_EQ(writeWithRoom(rlim_t(bytes.size()),
                            [&] { return CheckedWrite::replace(target.string(), bytes); }),
              "written");
    EXPECT_TRUE(ScratchFolder::read(target) == bytes);
    EXPECT_EQ(namesIn(dir), names);
}

// create() makes a new file only: short of room nothing stays; a name
// already taken, by a file or by a link to one, is never written through.
TEST_F(CheckedWriteTest, ACreatedFileIsNewAndWhole)
{
    const fs::path path = dir / CheckedWrite::partPath("upload");
    EXPECT_NE(path.filename().string().find(CheckedWrite::kPartMark), std::string::npos);
    EXPECT_EQ(writeWithRoom(rlim_t(bytes.size() - 1),
                            [&] { return CheckedWrite::create(path.string(), bytes); }),
              "full");
    EXPECT_TRUE(fs::is_empty(dir));
    EXPECT_EQ(writeWithRoom(rlim_t(bytes.size()),
                            [&] { return CheckedWrite::create(path.string(), bytes); }),
              "written");
    EXPECT_TRUE(ScratchFolder::read(path) == bytes);

    const fs::path other = dir / "someone else's";
    std::ofstream(other) << "kept";
    fs::create_symlink(other, dir / "link");
    for (const fs::path& taken : {path, other, dir / "link"}) {
        EXPECT_FALSE(CheckedWrite::create(taken.string(), "new bytes")) << taken;
    }
    EXPECT_TRUE(ScratchFolder::read(path) == bytes);
    EXPECT_EQ(ScratchFolder::read(other), "kept");
}
