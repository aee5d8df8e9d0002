// The service's update archive and signature: two fixed names from the
// data folder's updates/, nothing else from there.

#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(UpdateFiles, ServesTheTwoNamesOnly)
{
    ServerProcess server;
    ASSERT_TRUE(server.start({})) << server.firstLine();
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(20, 0);

    // Before anything is published both names are missing.
    for (const char* path : {"/tarvo2_updater.7z", "/tarvo2_updater.7z.sig"}) {
        auto r = client.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
    }

    // The service answers only once it has started, and by then it has made updates/ in its data
    // folder.
    const fs::path updates = fs::path(server.dataDir()) / "updates";
    ASSERT_TRUE(fs::is_directory(updates));
    // Byte i is i*131 mod 256. Because 131 is odd, the pattern goes through all 256 values, zero
    // included, before it repeats. So a body that was cut short or shifted would not match.
    std::string archive(200000, '\0');
    for (std::size_t i = 0; i < archive.size(); ++i)
        archive[i] = static_cast<char>((i * 131) & 0xff);
    std::ofstream(updates / "tarvo2_updater.7z", std::ios::binary) << archive;
    std::ofstream(updates / "tarvo2_updater.7z.sig", std::ios::binary) << std::string(64, 's');
    // A third file in the same folder, used below to show that only the two fixed names are
    // served.
    std::ofstream(updates / "other.7z", std::ios::binary) << "other";

    auto whole = client.Get("/tarvo2_updater.7z");
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->body, archive);
    EXPECT_EQ(whole->get_header_value("Content-Length"), std::to_string(archive.size()));

    auto sig = client.Get("/tarvo2_updater.7z.sig");
    ASSERT_TRUE(sig);
    EXPECT_EQ(sig->status, 200);
    EXPECT_EQ(sig->body, std::string(64, 's'));

    // The range starts at byte 100 and runs to the end, so the reply is 206 with the last 199900
    // bytes of the archive.
    auto part = client.Get("/tarvo2_updater.7z", {{"Range", "bytes=100-"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, archive.substr(100));

    // Other names of the folder, and the names elsewhere, are not served.
    for (const char* path : {"/other.7z", "/updates/other.7z", "/updates/tarvo2_updater.7z",
                             "/files/../updates/tarvo2_updater.7z", "/tarvo2_updater.7z/",
                             "/tarvo2_updater.7z.sig.x", "/tarvo2_updater07z"}) {
        auto r = client.Get(path);
        ASSERT_TRUE(r) << path;
        EXPECT_NE(r->status, 200) << path;
        EXPECT_NE(r->body, "other") << path;
    }
    EXPECT_EQ(server.stop(), 0);
}
