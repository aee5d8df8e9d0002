// The publish script and the signing tool: a packed, signed update in the
// service's updates/ folder, the secret key kept apart from everything
// served or packed.

#include <gtest/gtest.h>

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

std::string readAll(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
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
    return f;
}

int publish(const Folders& f, const fs::path& keys)
{
    return run("TARVO_PUBLISHER_DIR=" + quoted(keys) + " TARVO_UPDATE_SIGN=" +
               quoted(TARVO_UPDATE_SIGN_EXE) + " bash " + quoted(TARVO_PUBLISH_SCRIPT) + " " +
               quoted(f.app) + " " + quoted(f.service));
}

}  // namespace

TEST(PublishUpdate, PacksSignsAndKeepsTheSecretKeyApart)
{
    const Folders f = makeFolders("ok");
    ASSERT_EQ(publish(f, f.keys), 0);

    const fs::path archive = f.service / "updates" / "tarvo2_updater.7z";
    const fs::path signature = f.service / "updates" / "tarvo2_updater.7z.sig";
    ASSERT_TRUE(fs::is_regular_file(archive));
    EXPECT_EQ(fs::file_size(signature), 64u);

    // The secret key is its owner's only; the public key went into the
    // packed folder.
    struct stat st {};
    ASSERT_EQ(::stat((f.keys / "update-key.secret").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(readAll(f.app / "update-key.pub"), readAll(f.keys / "update-key.pub"));

    const std::string sign = quoted(TARVO_UPDATE_SIGN_EXE);
    EXPECT_EQ(run(sign + " verify " + quoted(f.keys / "update-key.pub") + " " + quoted(archive) +
                  " " + quoted(signature)),
              0);
    // Any other file or key fails.
    EXPECT_NE(run(sign + " verify " + quoted(f.keys / "update-key.pub") + " " +
                  quoted(f.app / "Tarvo") + " " + quoted(signature)),
              0);

    // The archive holds the program and the public key, not the tools or
    // the secret key.
    const fs::path listing = f.root / "listing.txt";
    ASSERT_EQ(run("7z l -ba " + quoted(archive) + " > " + quoted(listing)), 0);
    const std::string names = readAll(listing);
    EXPECT_NE(names.find("update-key.pub"), std::string::npos);
    EXPECT_NE(names.find("data/a.txt"), std::string::npos);
    EXPECT_EQ(names.find("tarvo-update-sign"), std::string::npos);
    EXPECT_EQ(names.find("update-key.secret"), std::string::npos);

    // A second run keeps the key pair.
    const std::string publicKey = readAll(f.keys / "update-key.pub");
    ASSERT_EQ(publish(f, f.keys), 0);
    EXPECT_EQ(readAll(f.keys / "update-key.pub"), publicKey);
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
