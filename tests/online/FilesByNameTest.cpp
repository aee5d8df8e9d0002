#include "app/online/DesignFiles.h"
#include "app/online/ModelInfo.h"
#include "app/online/NameDialog.h"
#include "app/online/PrivateFileStore.h"
#include "app/online/RememberedUsers.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace ZEL;

// Every file the online part opens by name for reading, as a regular file
// it takes, and with a named pipe (no writer), a link to a device and a
// folder in its place: each reader answers as for a file it cannot use, at
// once.
TEST(FilesByName, EachReaderRefusesWhatIsNotARegularFile)
{
    const struct {
        const char* what;
        // The name the reader opens, given the folder it works in.
        std::function<QString(const QString& folder)> name;
        // Puts a file the reader takes at the name.
        std::function<void(const QString& name)> writeGood;
        // Reads and answers whether it took anything from the file.
        std::function<bool(const QString& folder)> read;
    } readers[] = {
        {"users", [](const QString& f) { return f + QStringLiteral("/users"); },
         [](const QString& n) {
             RememberedUsers users(n);
             users.remember(QStringLiteral("ann"), RememberedUsers::notRecorded());
             ASSERT_TRUE(users.write());
         },
         [](const QString& f) {
             RememberedUsers users(f + QStringLiteral("/users"));
             return users.read() || !users.names().isEmpty();
         }},
        {"model-record", [](const QString& f) { return f + QStringLiteral("/m.json"); },
         [](const QString& n) {
             Warehouse::ModelInfo record;
             record.name = QStringLiteral("m");
             ASSERT_TRUE(record.write(n));
         },
         [](const QString& f) { return Warehouse::ModelInfo().read(f + QStringLiteral("/m.json")); }},
        {"rename-journal", [](const QString& f) { return Design::DesignFiles::renameJournal(f); },
         [](const QString& n) { writeTestFile(n, R"({"from":"a","to":"b"})"); },
         [](const QString& f) {
             Design::DesignFiles::recoverRename(f);
             return QFile::exists(f + QStringLiteral("/b.tvm"));
         }},
        {"design-record", [](const QString& f) { return f + QStringLiteral("/d.json"); },
         [](const QString& n) { writeTestFile(n, R"({"description":"a brief"})"); },
         [](const QString& f) {
             Design::MyDesign::NameDialog dialog(nullptr, f + QStringLiteral("/d"), false);
             return !dialog.brief().isEmpty();
         }},
        {"device-credentials", [](const QString& f) { return f + QStringLiteral("/secrets"); },
         [](const QString& n) { ASSERT_TRUE(PrivateFileStore(n).save("k", "v")); },
         [](const QString& f) {
             return PrivateFileStore(f + QStringLiteral("/secrets"))
                 .load(QStringLiteral("k"))
                 .has_value();
         }},
    };
    // A design "a" that a journal renames to "b".
    const auto designFolder = [] {
        const QString folder = TestPaths::freshDir();
        writeTestFile(folder + QStringLiteral("/a.tvm"), "design");
        return folder;
    };
    for (const auto& r : readers) {
        {
            const QString folder = designFolder();
            r.writeGood(r.name(folder));
            EXPECT_TRUE(r.read(folder)) << r.what << ", a regular file";
        }
        const QString spare = TestPaths::freshDir();
        for (const auto& thing : nonRegularFiles(spare, QString::fromLatin1(r.what))) {
            const std::string what = std::string(r.what) + ", " + thing.first.toStdString();
            const QString folder = designFolder();
            ASSERT_TRUE(QFile::rename(thing.second, r.name(folder))) << what;
            EXPECT_FALSE(r.read(folder)) << what;
        }
    }
}
