// The publish script and the signing tool: a packed, signed update in the
// service's updates/ folder, the secret key kept apart from everything
// served or packed.

#include "ScratchFolder.h"
#include "ServerProcess.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#if defined(TARVO_UPDATE_SIGN_EXE) && defined(TARVO_PUBLISH_SCRIPT)

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p)
{
    std::string out = "'";
    for (const char c : p.string()) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

int run(const std::string& command)
{
    const int status = std::system(("(" + command + ") >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The command's standard output, and its exit status in *code.
std::string output(const std::string& command, int* code)
{
    std::string out;
    FILE* p = ::popen(("(" + command + ") 2>/dev/null").c_str(), "r");
    if (!p) {
        *code = -1;
        return out;
    }
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        out.append(buffer, n);
    const int status = ::pclose(p);
    *code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return out;
}

struct Folders {
    fs::path root, app, service, keys;
};

Folders makeFolders(const char* name)
{
    Folders f;
    char pattern[] = "/tmp/tarvo-publish-XXXXXX";
    f.root = fs::path(mkdtemp(pattern)) / name;
    f.app = f.root / "app";
    f.service = f.root / "service";
    f.keys = f.root / "publisher";
    fs::create_directories(f.app / "data");
    std::ofstream(f.app / "Tarvo") << "#!/bin/sh\n";
    fs::permissions(f.app / "Tarvo", fs::perms::owner_all);
    std::ofstream(f.app / "data" / "a.txt") << "a";
    std::ofstream(f.app / "tarvo-update-sign") << "not for users";
    // Left by an earlier update of this folder; only an install writes it.
    std::ofstream(f.app / "tarvo-installed.version") << "1.0\n";
    return f;
}

// The command that runs the script with options, version (none when empty)
// and the folders.
std::string publishCommand(const Folders& f, const fs::path& keys, const std::string& version,
                           const std::string& options = {})
{
    return "TARVO_PUBLISHER_DIR=" + quoted(keys) + " TARVO_UPDATE_SIGN=" +
           quoted(TARVO_UPDATE_SIGN_EXE) + " bash " + quoted(TARVO_PUBLISH_SCRIPT) + " " + options +
           (options.empty() ? "" : " ") +
           (version.empty() ? std::string() : quoted(fs::path(version)) + " ") + quoted(f.app) +
           " " + quoted(f.service);
}

int publish(const Folders& f, const fs::path& keys, const std::string& version = "1.2.3")
{
    return run(publishCommand(f, keys, version));
}

}  // namespace

TEST(PublishUpdate, PacksSignsAndKeepsTheSecretKeyApart)
{
    const Folders f = makeFolders("ok");
    // Left by a program at work in the folder.
    std::ofstream(f.app / ".tarvo-lock") << "";
    ASSERT_EQ(publish(f, f.keys), 0);

    const fs::path archive = f.service / "updates" / "tarvo2_updater.7z";
    const fs::path signature = f.service / "updates" / "tarvo2_updater.7z.sig";
    ASSERT_TRUE(fs::is_regular_file(archive));
    // The signature file names the version it signs with the archive.
    EXPECT_EQ(ScratchFolder::read(signature).rfind("version 1.2.3\nsignature ", 0), 0u)
        << ScratchFolder::read(signature);

    // The secret key is its owner's only; the public key went into the
    // packed folder.
    struct stat st {};
    ASSERT_EQ(::stat((f.keys / "update-key.secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(ScratchFolder::read(f.app / "update-key.pub"),
              ScratchFolder::read(f.keys / "update-key.pub"));

    const std::string sign = quoted(TARVO_UPDATE_SIGN_EXE);
    int code = -1;
    EXPECT_EQ(output(sign + " verify " + quoted(f.keys / "update-key.pub") + " " +
                         quoted(archive) + " " + quoted(signature),
                     &code),
              "1.2.3\n");
    EXPECT_EQ(code, 0);
    // Another version text on the same signature fails.
    std::string text = ScratchFolder::read(signature);
    text.replace(0, std::string("version 1.2.3").size(), "version 1.2.4");
    const fs::path swapped = f.root / "swapped.sig";
    std::ofstream(swapped, std::ios::binary) << text;
    EXPECT_NE(run(sign + " verify " + quoted(f.keys / "update-key.pub") + " " + quoted(archive) +
                  " " + quoted(swapped)),
              0);
    // Any other file or key fails.
    EXPECT_NE(run(sign + " verify " + quoted(f.keys / "update-key.pub") + " " +
                  quoted(f.app / "Tarvo") + " " + quoted(signature)),
              0);

    // The archive holds the program and the public key, not the tools or
    // the secret key.
    const fs::path listing = f.root / "listing.txt";
    ASSERT_EQ(run("7z l -ba " + quoted(archive) + " > " + quoted(listing)), 0);
    const std::string names = ScratchFolder::read(listing);
    EXPECT_NE(names.find("update-key.pub"), std::string::npos);
    EXPECT_NE(names.find("data/a.txt"), std::string::npos);
    EXPECT_EQ(names.find("tarvo-update-sign"), std::string::npos);
    EXPECT_EQ(names.find("update-key.secret"), std::string::npos);
    EXPECT_EQ(names.find(".tarvo-lock"), std::string::npos);
    // A folder unpacked from it is at the published version, not at the
    // version recorded in the packed folder, which stays as it was.
    const fs::path unpacked = f.root / "unpacked";
    ASSERT_EQ(run("7z x -y " + quoted(archive) + " -o" + quoted(unpacked)), 0);
    EXPECT_EQ(ScratchFolder::read(unpacked / "tarvo-installed.version"), "1.2.3\n");
    EXPECT_EQ(ScratchFolder::read(unpacked / "data" / "a.txt"), "a");
    EXPECT_EQ(ScratchFolder::read(f.app / "tarvo-installed.version"), "1.0\n");

    // A second run keeps the key pair.
    const std::string publicKey = ScratchFolder::read(f.keys / "update-key.pub");
    ASSERT_EQ(publish(f, f.keys, "1.2.4"), 0);
    EXPECT_EQ(ScratchFolder::read(f.keys / "update-key.pub"), publicKey);
    fs::remove_all(f.root.parent_path());
}

TEST(PublishUpdate, TakesTheVersionFirstAndRefusesAnythingElse)
{
    const Folders f = makeFolders("version");
    for (const char* version : {"", "v1.2", "1.2.", "1..2", "1.2-beta", "../x"}) {
        EXPECT_EQ(publish(f, f.keys, version), 2) << "\"" << version << "\"";
        EXPECT_FALSE(fs::exists(f.service / "updates" / "tarvo2_updater.7z")) << version;
    }
    // The folders alone, as before versions were signed: no version.
    EXPECT_EQ(run("TARVO_PUBLISHER_DIR=" + quoted(f.keys) + " bash " +
                  quoted(TARVO_PUBLISH_SCRIPT) + " " + quoted(f.app)),
              2);
    EXPECT_EQ(publish(f, f.keys, "10.0.2"), 0);
    EXPECT_EQ(ScratchFolder::read(f.service / "updates" / "tarvo2_updater.7z.sig")
                  .rfind("version 10.0.2\n", 0),
              0u);
    fs::remove_all(f.root.parent_path());
}

// No installed program takes a version again, nor one older than the
// published one: such a version is refused with the reason and the
// published update stays, unless --replace asks to put it in its place.
TEST(PublishUpdate, RefusesAVersionNotNewerThanThePublishedOneUnlessToReplaceIt)
{
    const Folders f = makeFolders("again");
    ASSERT_EQ(publish(f, f.keys, "1.2.3"), 0);
    const fs::path archive = f.service / "updates" / "tarvo2_updater.7z";
    const fs::path signature = f.service / "updates" / "tarvo2_updater.7z.sig";
    const std::string published = ScratchFolder::read(archive);
    const std::string publishedSignature = ScratchFolder::read(signature);
    std::ofstream(f.app / "data" / "a.txt") << "changed";

    struct Case {
        const char* version;
        const char* message;
    };
    const Case cases[] = {
        {"1.2.3", "version 1.2.3 is already published"},
        {"1.2.3.0", "version 1.2.3.0 is already published"},
        {"1.2", "version 1.2.3, newer than 1.2, is published"},
        {"0.99.99", "version 1.2.3, newer than 0.99.99, is published"},
    };
    for (const Case& c : cases) {
        int code = -1;
        const std::string errors =
            output("(" + publishCommand(f, f.keys, c.version) + ") 2>&1 >/dev/null", &code);
        EXPECT_EQ(code, 1) << c.version;
        EXPECT_NE(errors.find(c.message), std::string::npos) << c.version << ": " << errors;
        EXPECT_NE(errors.find("--replace"), std::string::npos) << c.version << ": " << errors;
        EXPECT_EQ(ScratchFolder::read(archive), published) << c.version;
        EXPECT_EQ(ScratchFolder::read(signature), publishedSignature) << c.version;
    }

    // Asked to, it replaces the published version with the same one.
    ASSERT_EQ(run(publishCommand(f, f.keys, "1.2.3", "--replace")), 0);
    EXPECT_NE(ScratchFolder::read(archive), published);
    EXPECT_EQ(ScratchFolder::read(signature).rfind("version 1.2.3\n", 0), 0u);
    // Versions compare by their numbers: 1.10 is newer than 1.2.3.
    EXPECT_EQ(publish(f, f.keys, "1.10"), 0);
    EXPECT_EQ(ScratchFolder::read(signature).rfind("version 1.10\n", 0), 0u);
    fs::remove_all(f.root.parent_path());
}

// The service's data folder is its account's alone: what the script puts
// there (the folder itself when it makes it) is too, and the service, whose
// account ran the script, serves the update to the updater over HTTP.
TEST(PublishUpdate, WhatItPutsInTheServiceFolderIsPrivateAndServed)
{
    const Folders f = makeFolders("private");
    ASSERT_EQ(publish(f, f.keys, "1.2.3"), 0);
    const fs::path archive = f.service / "updates" / "tarvo2_updater.7z";
    const fs::path signature = f.service / "updates" / "tarvo2_updater.7z.sig";
    ServerProcess server;
    ASSERT_TRUE(server.startIn(f.service.string(), {})) << server.errorOutput();
    // Published again while the service runs.
    ASSERT_EQ(publish(f, f.keys, "1.2.4"), 0);

    const struct {
        fs::path path;
        mode_t mode;
    } made[] = {
        {f.service, 0700}, {f.service / "updates", 0700}, {archive, 0600}, {signature, 0600}};
    for (const auto& m : made) {
        struct stat st {};
        ASSERT_EQ(::stat(m.path.c_str(), &st), 0) << m.path;
        EXPECT_EQ(st.st_mode & 0777, m.mode) << m.path;
    }
    httplib::Client client("127.0.0.1", server.port());
    client.set_read_timeout(30, 0);
    for (const fs::path& file : {archive, signature}) {
        const auto served = client.Get("/" + file.filename().string());
        ASSERT_TRUE(served) << file;
        EXPECT_EQ(served->status, 200) << file;
        EXPECT_TRUE(served->body == ScratchFolder::read(file)) << file;
    }
    EXPECT_EQ(ScratchFolder::read(signature).rfind("version 1.2.4\n", 0), 0u);
    EXPECT_EQ(server.stop(), 0);
    fs::remove_all(f.root.parent_path());
}

TEST(PublishUpdate, RefusesAKeyFolderInsideAServedOrPackedFolder)
{
    const Folders f = makeFolders("refused");
    for (const fs::path& keys : {f.service / "keys", f.app / "keys"}) {
        EXPECT_NE(publish(f, keys), 0) << keys;
        EXPECT_FALSE(fs::exists(keys / "update-key.secret")) << keys;
    }
    EXPECT_FALSE(fs::exists(f.service / "updates" / "tarvo2_updater.7z"));
    fs::remove_all(f.root.parent_path());
}

#endif
