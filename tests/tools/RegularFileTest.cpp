// How the service opens a file it names: a regular file is opened, and
// anything else in its place is refused at once, naming what is there.

#include "OddFiles.h"
#include "ScratchFolder.h"

#include "tools/webservice/RegularFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <cerrno>
#include <fstream>

using ZEL::Web::RegularFile;

namespace {

const struct {
    const char* what;
    int flags;
} kOpens[] = {
    {"to read", O_RDONLY},
    {"to write", O_WRONLY},
    {"to read and write", O_RDWR},
    {"to look at", O_PATH},
    {"to make it when missing", O_RDWR | O_CREAT},
};

}  // namespace

// Whatever the open is for, a thing that is not a regular file is refused
// without waiting, and the reason says what it is; a regular file is opened
// and its own size known.
TEST(RegularFile, OnlyARegularFileIsOpenedAndTheRestRefusedAtOnce)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string regular = (scratch.path() / "plain").string();
    std::ofstream(regular, std::ios::binary) << "12345";

    for (const auto& open : kOpens) {
        const RegularFile::Opened file = RegularFile::open(regular, open.flags);
        EXPECT_TRUE(file) << open.what << ": " << file.reason;
        EXPECT_EQ(file.info.st_size, 5) << open.what;
    }

    for (const OddFile& odd : oddFiles()) {
        const std::string path = (scratch.path() / "odd").string();
        if (!odd.make(path)) {
            std::cout << "this machine does not let the test make a " << odd.kind << "\n";
            continue;
        }
        for (const auto& open : kOpens) {
            RegularFile::Opened file;
            EXPECT_TRUE(
                returnsWithoutWaiting(path, [&] { file = RegularFile::open(path, open.flags); }))
                << odd.kind << ", " << open.what;
            EXPECT_FALSE(file) << odd.kind << ", " << open.what;
            EXPECT_NE(file.error, ENOENT) << odd.kind << ", " << open.what;
            EXPECT_NE(file.reason.find(odd.said), std::string::npos)
                << odd.kind << ", " << open.what << ": " << file.reason;
        }
        EXPECT_FALSE(RegularFile::read(path, 100)) << odd.kind;
        removeOdd(path);
    }

    // A link is never followed, to a regular file neither.
    const std::string link = (scratch.path() / "link").string();
    ASSERT_EQ(::symlink(regular.c_str(), link.c_str()), 0);
    EXPECT_FALSE(RegularFile::open(link, O_RDONLY));

    const RegularFile::Opened missing
        = RegularFile::open((scratch.path() / "none").string(), O_RDONLY);
    EXPECT_FALSE(missing);
    EXPECT_EQ(missing.error, ENOENT);
}

// A whole file is read when it holds no more than the bound, else nothing.
TEST(RegularFile, ReadsAWholeFileWithinItsBound)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const std::string path = (scratch.path() / "plain").string();
    const std::string bytes(70000, 'x');
    std::ofstream(path, std::ios::binary) << bytes;

    EXPECT_EQ(RegularFile::read(path, bytes.size()), bytes);
    EXPECT_FALSE(RegularFile::read(path, bytes.size() - 1));
    EXPECT_FALSE(RegularFile::read((scratch.path() / "none").string(), 100));
}
