// The content type a served file gets, by its name's suffix.

#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

// Letter case of the suffix does not matter (b.PNG, e.JPG), and only png, jpg and jpeg count as
// pictures. A name with no dot, such as "jpeg", is served as bytes like any unknown or missing
// suffix.
TEST(StaticFileTypes, PicturesAreServedAsTheirTypeAndTheRestAsBytes)
{
    const struct {
        const char* name;
        const char* type;
    } files[] = {
        {"a.png", "image/png"},
        {"b.PNG", "image/png"},
        {"c.jpg", "image/jpeg"},
        {"d.jpeg", "image/jpeg"},
        {"e.JPG", "image/jpeg"},
        {"f.JPEG", "image/jpeg"},
        {"g.tvm", "application/octet-stream"},
        {"h.gif", "application/octet-stream"},
        {"i", "application/octet-stream"},
        {"jpeg", "application/octet-stream"},
    };
    ServerProcess server;
    // The callback fills the data folder it is given, so files/models/7 there is what the request
    // path /files/models/7/ reaches.
    ASSERT_TRUE(server.start({}, [&](const std::string& dir) {
        const fs::path folder = fs::path(dir) / "files" / "models" / "7";
        fs::create_directories(folder);
        for (const auto& f : files)
            std::ofstream(folder / f.name, std::ios::binary) << "bytes of " << f.name;
    })) << server.firstLine();

    httplib::Client client("127.0.0.1", server.port());
    for (const auto& f : files) {
        auto r = client.Get((std::string("/files/models/7/") + f.name).c_str());
        ASSERT_TRUE(r) << f.name;
        EXPECT_EQ(r->status, 200) << f.name;
        EXPECT_EQ(r->get_header_value("Content-Type"), f.type) << f.name;
        // Each body holds its own name, so a reply read from the wrong file fails this check.
        EXPECT_EQ(r->body, std::string("bytes of ") + f.name);
    }
    EXPECT_EQ(server.stop(), 0);
}
