// The service's data folder (password hashes, sign-ins, tokens, staged
// projects) is its own account's alone: what the service makes there is
// closed to others from the start, and what an older version left open is
// put right when the service starts, or refused by name when it cannot be.

#include "ScratchFolder.h"
#include "ServerProcess.h"
#include "ServiceClient.h"
#include "support/OtherAccount.h"

#include "tools/webservice/Database.h"
#include "tools/webservice/PasswordHash.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kPicture = "\x89PNG\r\n\x1a\n" + std::string(3000, 'p');

// The data folder and everything in it, links not followed.
std::vector<fs::path> everythingIn(const fs::path& folder)
{
    std::vector<fs::path> paths {folder};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        paths.push_back(it->path());
    return paths;
}

// What of paths (under parent) the other account can open, to read or to
// list: "" when nothing, else the first such path. Run as root only.
std::string openToAnotherAccount(const fs::path& parent, const std::vector<fs::path>& paths)
{
    std::vector<std::string> names;
    for (const fs::path& p : paths)
        names.push_back(p.string());
    const std::string top = parent.string();
    OtherAccount other;
    const int found = other.start([&]() -> int {
        // The folder the data folder lies in is open to it: what keeps it
        // out is the data folder's own permissions.
        if (::access(top.c_str(), X_OK) != 0)
            return 1;
        for (std::size_t i = 0; i < names.size(); ++i) {
            const int fd = ::open(names[i].c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0) {
                ::close(fd);
                return static_cast<int>(std::min<std::size_t>(i + 2, 127));
            }
        }
        return 0;
    });
    if (found == 0)
        return {};
    if (found < 0)
        return "<the other account could not be taken>";
    if (found == 1)
        return "<the other account cannot reach " + top + ">";
    return names[static_cast<std::size_t>(found - 2)];
}

mode_t modeOf(const fs::path& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 07777;
}

}  // namespace

// A service on a new data folder, used as the program and the browser use
// it (a registration, a sign-in, an upload that stays staged, a published
// design, an avatar): nothing in the folder is open to another account,
// and the published design is still served to everyone over HTTP.
TEST(PrivateDataFolder, NothingTheServiceMakesIsOpenToAnotherAccount)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const fs::path data = scratch.path() / "data";  // made by the service
    ServerProcess server;
    ASSERT_TRUE(server.startIn(data.string(), {})) << server.errorOutput();
    const int port = server.port();

    const long long uid = registerAndSignIn(port, "keeper", "keeper-pw");
    ASSERT_GT(uid, 0);
    const std::string token = pageToken(port, "keeper", "keeper-pw");
    ASSERT_FALSE(token.empty());
    const auto staged
        = uploadToStaging(port, uid, token, "c3RheXM", true, "an unpublished project");
    ASSERT_TRUE(staged && staged->body == "1");
    const auto picture = uploadToStaging(port, uid, token, "c2hvd24", false, kPicture);
    const auto project = uploadToStaging(port, uid, token, "c2hvd24", true, "a published project");
    ASSERT_TRUE(picture && picture->body == "1" && project && project->body == "1");
    const auto design = sendDesign(port, "keeper", "keeper-pw", "c2hvd24", "shown");
    ASSERT_TRUE(design && design->status == 200);
    const long long mid = std::atoll(design->body.c_str());
    ASSERT_GT(mid, 0);
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const httplib::MultipartFormDataItems avatar
        = {{"token", token, "", ""}, {"avatar", kPicture, "me.png", "image/png"}};
    const auto changed = client.Post("/center/avatar", avatar);
    ASSERT_TRUE(changed && changed->status == 303);

    const std::vector<fs::path> paths = everythingIn(data);
    const auto holds = [&](const std::string& part) {
        return std::any_of(paths.begin(), paths.end(), [&](const fs::path& p) {
            return p.string().find(part) != std::string::npos;
        });
    };
    for (const char* made :
         {"tarvo.db", "device-credential.key", "c3RheXM.tvm", ".tvm", ".png", "avatars/"})
        EXPECT_TRUE(holds(made)) << made;
    for (const fs::path& p : paths)
        EXPECT_EQ(modeOf(p) & 077, 0u) << p << " is open to others";
    if (OtherAccount::available()) {
        EXPECT_EQ(openToAnotherAccount(scratch.path(), paths), "");
    } else
        std::cout << "not root: no other account to try the folder as\n";

    const auto served = client.Get(modelField(port, "keeper", "keeper-pw", mid, "file_path"));
    ASSERT_TRUE(served);
    EXPECT_EQ(served->status, 200);
    EXPECT_EQ(served->body, "a published project");
    EXPECT_EQ(server.stop(), 0);
}

// A data folder as an older version left it, open to every account: the
// start closes every folder and file to others, keeps their owner's
// permissions and content, and the service works on it as before.
TEST(PrivateDataFolder, AFolderLeftOpenIsPutRightAtStart)
{
    const struct {
        const char* path;  // in the data folder; "" the folder itself
        bool folder;
        mode_t mode;
    } entries[] = {
        {"", true, 0755},
        {"tarvo.db", false, 0644},
        {"files", true, 0755},
        {"files/models", true, 0775},
        {"files/models/1", true, 0777},
        {"files/models/1/ab12.tvm", false, 0644},
        {"files/models/1/ab12.png", false, 0666},
        {"files/avatars", true, 0755},
        {"files/avatars/1_ab.png", false, 0640},
        {"staging", true, 0755},
        {"staging/1", true, 0755},
        {"staging/1/127.0.0.1", true, 0711},
        {"staging/1/127.0.0.1/a2V5.tvm", false, 0644},
        {"updates", true, 0755},
        {"updates/tarvo2_updater.7z", false, 0644},
        {"updates/tarvo2_updater.7z.sig", false, 0604},
        {"updates/notes.txt", false, 0400},
    };
    ASSERT_TRUE(ZEL::Web::PasswordHash::initialise());
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const fs::path data = scratch.path() / "data";
    for (const auto& e : entries) {
        const fs::path path = data / e.path;
        if (e.folder)
            fs::create_directories(path);
        else if (std::string(e.path) == "tarvo.db")
            ZEL::Web::Database(path.string())
                .addUser("earlier", ZEL::Web::PasswordHash::make("earlier-pw"), "earlier", 1);
        else
            std::ofstream(path, std::ios::binary) << e.path;
    }
    // Last, so that making a folder's content is not held by its own mode.
    for (auto e = std::rbegin(entries); e != std::rend(entries); ++e)
        ASSERT_EQ(::chmod((data / e->path).c_str(), e->mode), 0) << e->path;

    ServerProcess server;
    ASSERT_TRUE(server.startIn(data.string(), {})) << server.errorOutput();
    for (const auto& e : entries) {
        EXPECT_EQ(modeOf(data / e.path), e.mode & 0700) << e.path;
        if (!e.folder && std::string(e.path) != "tarvo.db") {
            EXPECT_EQ(ScratchFolder::read(data / e.path), e.path);
        }
    }
    const std::vector<fs::path> paths = everythingIn(data);
    for (const fs::path& p : paths)
        EXPECT_EQ(modeOf(p) & 077, 0u) << p << " is open to others";
    if (OtherAccount::available()) {
        EXPECT_EQ(openToAnotherAccount(scratch.path(), paths), "");
    }

    EXPECT_TRUE(logIn(server.port(), "earlier", "earlier-pw").accepted());
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30, 0);
    const auto update = client.Get("/tarvo2_updater.7z");
    ASSERT_TRUE(update);
    EXPECT_EQ(update->body, "updates/tarvo2_updater.7z");
    EXPECT_EQ(server.stop(), 0);
}

// What the start cannot put right stops it, with a reason that names it,
// and is left as it was: an entry of another account (only root can make
// one), or anything that is neither a folder nor a regular file.
TEST(PrivateDataFolder, WhatCannotBePutRightIsRefusedByName)
{
    const struct {
        const char* path;
        const char* reason;
        bool (*make)(const fs::path& path);
        bool needsRoot;
    } cases[] = {
        {"files/models/1/ab12.tvm", "belongs to another account",
         [](const fs::path& p) {
             std::ofstream(p) << "x";
             return ::chown(p.c_str(), OtherAccount::kId, OtherAccount::kId) == 0;
         },
         true},
        {"staging/7", "belongs to another account",
         [](const fs::path& p) {
             return fs::create_directory(p) && ::chown(p.c_str(), OtherAccount::kId, 0) == 0;
         },
         true},
        {"", "belongs to another account",
         [](const fs::path& p) { return ::chown(p.c_str(), OtherAccount::kId, 0) == 0; }, true},
        {"files/models/1/pipe.tvm", "is a named pipe",
         [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, false},
        {"updates/tarvo2_updater.7z", "is a symbolic link",
         [](const fs::path& p) { return ::symlink("/etc/hostname", p.c_str()) == 0; }, false},
    };
    for (const auto& c : cases) {
        if (c.needsRoot && !OtherAccount::available()) {
            std::cout << "not root: no entry of another account to make (" << c.path << ")\n";
            continue;
        }
        ScratchFolder scratch;
        ASSERT_FALSE(scratch.path().empty());
        const fs::path data = scratch.path() / "data";
        fs::create_directories(data / "files" / "models" / "1");
        fs::create_directories(data / "staging");
        fs::create_directories(data / "updates");
        const fs::path path = data / c.path;
        ASSERT_TRUE(c.make(path)) << c.path;
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);

        ServerProcess server;
        EXPECT_FALSE(server.startIn(data.string(), {})) << c.path;
        EXPECT_EQ(server.stop(), 1) << c.path << ": the service did not end by itself";
        const std::string error = server.errorOutput();
        std::string named = path.string();
        while (named.back() == '/')
            named.pop_back();
        EXPECT_NE(error.find(named), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode) << c.path;
        EXPECT_EQ(after.st_uid, before.st_uid) << c.path;
    }
}

// A data folder named through a link (one another account may have made,
// in a folder every account writes) is the folder the link led to when the
// service started: pointed elsewhere later, the link takes none of the
// service's files there, and the folder that was checked keeps them.
TEST(PrivateDataFolder, ALinkPointedElsewhereLaterTakesNothingThere)
{
    ScratchFolder scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path checked = scratch.path() / "checked";
    const fs::path elsewhere = scratch.path() / "elsewhere";
    const fs::path link = scratch.path() / "data";
    fs::create_directory(checked);
    fs::create_directory_symlink(checked, link);
    ServerProcess server;
    ASSERT_TRUE(server.startIn(link.string(), {})) << server.errorOutput();
    const int port = server.port();
    const long long uid = registerAndSignIn(port, "keeper", "keeper-pw");
    ASSERT_GT(uid, 0);
    const std::string token = pageToken(port, "keeper", "keeper-pw");
    ASSERT_FALSE(token.empty());

    // Elsewhere is laid out as a data folder, ready to take what comes.
    for (const char* folder : {"staging/.incoming", "files/models", "files/avatars", "updates"})
        fs::create_directories(elsewhere / folder);
    const fs::path moved = scratch.path() / "moved";
    fs::create_directory_symlink(elsewhere, moved);
    fs::rename(moved, link);

    const auto staged = uploadToStaging(port, uid, token, "bGF0ZXI", true, "a later project");
    ASSERT_TRUE(staged);
    EXPECT_EQ(staged->body, "1");
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(30, 0);
    const httplib::MultipartFormDataItems avatar
        = {{"token", token, "", ""}, {"avatar", kPicture, "me.png", "image/png"}};
    const auto changed = client.Post("/center/avatar", avatar);
    ASSERT_TRUE(changed);
    EXPECT_EQ(changed->status, 303);

    for (const fs::path& p : everythingIn(elsewhere))
        EXPECT_TRUE(fs::is_directory(fs::symlink_status(p))) << p << " was made through the link";
    const std::vector<fs::path> kept = everythingIn(checked);
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const fs::path& p) {
        return p.filename() == "bGF0ZXI.tvm";
    }));
    EXPECT_EQ(server.stop(), 0);
}
