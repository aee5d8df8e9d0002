// Something other than a regular file where the service opens a file by
// name (a named pipe, a folder, a socket, a link to /dev/zero, a device):
// the service refuses it with a reason and goes on, never waiting on it.
// Each wait below is for the service's reply or end, bounded only as a
// safety net.

#include "OddFiles.h"
#include "ScratchFolder.h"
#include "ServerProcess.h"
#include "ServiceClient.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kKindsUser[] = "kinds";
const char kKindsPassword[] = "kinds-pw";
const std::string kKindsPicture = "\x89PNG\r\n\x1a\n" + std::string(2000, 'q');

// The status of a GET of path, -1 without a reply.
int statusOfGet(int port, const std::string& path)
{
    httplib::Client client("127.0.0.1", port);
    client.set_read_timeout(60, 0);
    const auto r = client.Get(path);
    return r ? r->status : -1;
}

int statusOf(const httplib::Result& r)
{
    return r ? r->status : -1;
}

}  // namespace

// In place of a file the service opens as it starts (its key, its database,
// the database's journal), each kind stops the start at once, with a reason
// that names the file and what is there; the process ends by itself.
TEST(FileKinds, AtStartAnythingButARegularFileIsRefusedByName)
{
    for (const char* name : {"device-credential.key", "tarvo.db", "tarvo.db-journal"}) {
        for (const OddFile& odd : oddFiles()) {
            ScratchFolder scratch;
            ASSERT_FALSE(scratch.path().empty());
            const fs::path data = scratch.path() / "data";
            ASSERT_EQ(::mkdir(data.c_str(), 0700), 0);
            if (!odd.make((data / name).string())) {
                std::cout << "this machine does not let the test make a " << odd.kind << "\n";
                continue;
            }
            ServerProcess server;
            EXPECT_FALSE(server.startIn(data.string(), {})) << name << ", " << odd.kind;
            EXPECT_EQ(server.stop(), 1) << name << ", " << odd.kind << ": it did not end by itself";
            const std::string error = server.errorOutput();
            EXPECT_NE(error.find(name), std::string::npos) << odd.kind << ": " << error;
            EXPECT_NE(error.find(odd.said), std::string::npos) << name << ": " << error;
        }
    }
}

// In place of a file a request opens (a published model or picture, an
// avatar, the update or its signature, the database's journal, a staged
// project, the picture a new version of a design keeps), each kind is
// refused at once: the request is answered, and the service serves on.
TEST(FileKinds, InPlaceOfAFileARequestOpensItIsAnsweredAtOnce)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({})) << server.errorOutput();
    const int port = server.port();
    const fs::path data = server.dataDir();
    const long long uid = registerAndSignIn(port, kKindsUser, kKindsPassword);
    ASSERT_GT(uid, 0);
    const std::string token = pageToken(port, kKindsUser, kKindsPassword);
    ASSERT_FALSE(token.empty());

    // A published design: its model's id and its files' addresses.
    long long mid = 0;
    std::string project;
    std::string picture;
    const auto publish = [&] {
        EXPECT_EQ(statusOf(uploadToStaging(port, uid, token, "ZGVzaWdu", false, kKindsPicture)),
                  200);
        EXPECT_EQ(statusOf(uploadToStaging(port, uid, token, "ZGVzaWdu", true, "a project")), 200);
        const auto design = sendDesign(port, kKindsUser, kKindsPassword, "ZGVzaWdu", "design");
        mid = design ? std::atoll(design->body.c_str()) : 0;
        project = modelField(port, kKindsUser, kKindsPassword, mid, "file_path");
        picture = modelField(port, kKindsUser, kKindsPassword, mid, "image_path");
    };
    const auto inData = [&](const std::string& address) {
        return (data / address.substr(1)).string();  // "/files/..." is data's files/...
    };

    const struct {
        const char* what;
        // Makes ready and returns where the odd thing goes.
        std::function<std::string()> place;
        // Asks, and returns the reply's status.
        std::function<int()> ask;
        std::vector<int> answers;  // a served file: 404, or 403 for a link leading out
    } cases[] = {
        {"a published model",
         [&] {
             publish();
             return inData(project);
         },
         [&] { return statusOfGet(port, project); },
         {403, 404}},
        {"a published picture",
         [&] {
             publish();
             return inData(picture);
         },
         [&] { return statusOfGet(port, picture); },
         {403, 404}},
        {"an avatar",
         [&] { return (data / "files" / "avatars" / "1_odd.png").string(); },
         [&] { return statusOfGet(port, "/files/avatars/1_odd.png"); },
         {403, 404}},
        {"the update",
         [&] { return (data / "updates" / "tarvo2_updater.7z").string(); },
         [&] { return statusOfGet(port, "/tarvo2_updater.7z"); },
         {403, 404}},
        {"the update's signature",
         [&] { return (data / "updates" / "tarvo2_updater.7z.sig").string(); },
         [&] { return statusOfGet(port, "/tarvo2_updater.7z.sig"); },
         {403, 404}},
        {"the database's journal",
         [&] { return (data / "tarvo.db-journal").string(); },
         [&] {
             return statusOf(
                 postForm(port, "/web/token", {{"username", kKindsUser}, {"password", kKindsPassword}}));
         },
         {500}},
        {"a staged project",
         [&] {
             EXPECT_EQ(statusOf(uploadToStaging(port, uid, token, "c3RhZ2Vk", true, "staged")),
                       200);
             return (data / "staging" / std::to_string(uid) / "127.0.0.1" / "c3RhZ2Vk.tvm")
                 .string();
         },
         [&] { return statusOf(sendDesign(port, kKindsUser, kKindsPassword, "c3RhZ2Vk", "staged")); },
         {400}},
        {"the picture a new version keeps",
         [&] {
             publish();
             EXPECT_EQ(statusOf(uploadToStaging(port, uid, token, "ZGVzaWdu", true, "v2")), 200);
             return inData(picture);
         },
         [&] {
             const auto design = sendDesign(port, kKindsUser, kKindsPassword, "ZGVzaWdu", "design");
             // Taken without a picture.
             EXPECT_EQ(modelField(port, kKindsUser, kKindsPassword, mid, "image_path"), "");
             return statusOf(design);
         },
         {200}},
    };

    for (const OddFile& odd : oddFiles()) {
        for (const auto& c : cases) {
            const std::string path = c.place();
            removeOdd(path);
            if (!odd.make(path)) {
                std::cout << "this machine does not let the test make a " << odd.kind << "\n";
                break;
            }
            const int status = c.ask();
            EXPECT_NE(std::find(c.answers.begin(), c.answers.end(), status), c.answers.end())
                << c.what << ", " << odd.kind << ": " << status;
            removeOdd(path);
        }
        // Whatever was refused, the service is at work.
        EXPECT_EQ(
            statusOf(postForm(port, "/web/token", {{"username", kKindsUser}, {"password", kKindsPassword}})),
            200)
            << odd.kind;
    }
    EXPECT_EQ(server.stop(), 0);
}
