// The account's files on a full disk: the model records, the design
// records and the remembered users are written whole or not at all, and a
// failed write is reported. The disk is made full for real by a child
// process whose files may not grow past a limit.

#include "app/online/DesignFiles.h"
#include "app/online/ModelInfo.h"
#include "app/online/RememberedUsers.h"

#include "support/FullDiskWrite.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ZEL;

TEST(FullDiskSave, AccountRecordsAreWholeOrNotWritten)
{
    struct Case {
        const char* what;
        std::function<bool(const QString& folder)> write;
        const char* fileName;
    };
    const Case cases[] = {
        {"warehouse model record",
         [](const QString& folder) {
             Warehouse::ModelInfo info;
             info.mid = 42;
             info.name = QStringLiteral("Gear wheel");
             info.status = Warehouse::ModelInfo::Complete;
             info.fileSize = 4711;
             info.date = 1700000000;
             return info.write(folder + QStringLiteral("/42.json"));
         },
         "42.json"},
        {"design record",
         [](const QString& folder) {
             return Design::DesignFiles::writeRecord(
                 folder + QStringLiteral("/my design"), 1700000000,
                 QStringLiteral("A box with a lid"), {QStringLiteral("box")}, {1, 0, 1});
         },
         "my design.json"},
        {"remembered users",
         [](const QString& folder) {
             RememberedUsers users(folder + QStringLiteral("/users.dat"));
             users.remember(QStringLiteral("alice"), RememberedUsers::notRecorded());
             users.remember(QStringLiteral("bob"), RememberedUsers::notRecorded());
             return users.write();
         },
         "users.dat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = TestPaths::freshDir();
        FullDiskWrite::expectWholeOrNothing(folder + QLatin1Char('/') + QLatin1String(c.fileName),
                                            [&](QString*) { return c.write(folder); });
    }
}
