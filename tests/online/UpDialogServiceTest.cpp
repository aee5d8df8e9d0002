// The design upload against the real local web service: files staged
// under the same design name by another user, or by a client without
// credentials, keep nothing from being published; a refusal for want of
// room is told as such.

#include "DesignUploadSupport.h"
#include "OnlineTestSupport.h"
#include "support/TestPaths.h"
#include "support/WrittenFile.h"
#include "support/WebServiceProcess.h"

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UpDialog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace ZEL;
using ZEL::Design::MyDesign::UpDialog;

namespace {

// The user id of a login, 0 when refused.
int login(const QString& base, const QString& name, const QString& password)
{
    HttpApi http;
    const QString reply = http.postText(ServiceAddresses::join(base, "web/login"),
                                        FormBody(name, password).bytes());
    return reply.startsWith(QLatin1String("1 ")) ? reply.section(' ', 1, 1).toInt() : 0;
}

}  // namespace

TEST(UpDialogService, PublishesPastFilesOthersStagedUnderTheSameName)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("updialog_service"));
    WebServiceProcess service(QStringLiteral(TARVO_WEBSERVICE_EXE), dir + "/service",
                              {"--demo-user", "demo", "--demo-password", "demo-pw"});
    ASSERT_GT(service.port(), 0);
    const QString base = service.base();
    const int uid = login(base, "demo", "demo-pw");
    ASSERT_GT(uid, 0);

    // Another user of this machine stages junk under the key of "My vase":
    // in the user's name it is refused, in its own it stays its own.
    HttpApi http;
    ASSERT_FALSE(http.postText(ServiceAddresses::join(base, "register"),
                               FormBody("other", "other-pw").add("password2", "other-pw").bytes())
                     .isEmpty());
    const int other = login(base, "other", "other-pw");
    ASSERT_GT(other, 0);
    const QString otherToken = pageToken(base, "other", "other-pw");
    ASSERT_FALSE(otherToken.isEmpty());
    const QString key = UpDialog::encodedFileName(QStringLiteral("My vase"));
    for (int kind : {0, 1}) {
        EXPECT_EQ(uploadDesignFile(base, uid, QString(), key, kind, "junk"), "<failed>");
        EXPECT_EQ(uploadDesignFile(base, uid, otherToken, key, kind, "junk"), "<failed>");
        EXPECT_EQ(uploadDesignFile(base, other, otherToken, key, kind, "junk"), "1");
    }

    // Two uploads of the design, the second a new version of it.
    const QString design = dir + "/My vase";
    ASSERT_NO_FATAL_FAILURE(writeTestFile(design + ".png", "\x89PNG\r\n\x1a\n the picture"));
    QString modelFile;
    for (const QByteArray& project : {QByteArray(4000, 'a'), QByteArray(5000, 'b')}) {
        ASSERT_NO_FATAL_FAILURE(writeTestFile(design + ".tvm", project));
        MessageRecorder messages;
        UpDialog dialog;
        dialog.setAccount(QStringLiteral("demo"), QStringLiteral("demo-pw"), uid);
        dialog.setWebBase(base);
        dialog.setBasePath(design);
        dialog.setDesignName(QStringLiteral("My vase"));
        dialog.setFields(QStringLiteral("&cate_id=0&description=a vase"));
        dialog.show();
        EXPECT_TRUE(dialog.slotHttpUpload());
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QStringLiteral("Success!"));

        const QJsonObject list = http.postJson(ServiceAddresses::join(base, "web/models"),
                                               FormBody("demo", "demo-pw").add("type", "1").bytes());
        const QJsonArray models = list.value(QStringLiteral("lists")).toArray();
        ASSERT_EQ(models.size(), 1);
        EXPECT_EQ(models[0].toObject().value(QStringLiteral("name")).toString(),
                  QStringLiteral("My vase"));
        const QString mid = models[0].toObject().value(QStringLiteral("id")).toVariant().toString();
        const QJsonObject info =
            http.postJson(ServiceAddresses::join(base, "web/modelinfo/" + mid),
                          FormBody("demo", "demo-pw").bytes());
        modelFile = info.value(QStringLiteral("file_path")).toString();
        QFile served(service.dataDir() + modelFile);
        ASSERT_TRUE(served.open(QIODevice::ReadOnly)) << modelFile.toStdString();
        EXPECT_EQ(served.readAll(), project);
    }
}

// Room in the staging area as the service shares it: the user's own part
// filled by their uploads from other addresses refuses the upload, the
// dialog says so and nothing is published; another user's uploads filling
// the whole area do not keep the user out, since within the even share of a
// full area the design gets room from the one above it (whose file is left
// as an empty mark) and is published whole. The room is taken by files left
// in the service's staging folder as uploads would leave them (a sparse file
// stands for a full area). A refusal for the area as a whole, which only a
// user above the even share of a full area meets, is told as UpDialogTest
// shows.
TEST(UpDialogService, RoomInTheStagingAreaIsTheUsersShare)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("updialog_room"));
    WebServiceProcess service(QStringLiteral(TARVO_WEBSERVICE_EXE), dir + "/service",
                              {"--demo-user", "demo", "--demo-password", "demo-pw"});
    ASSERT_GT(service.port(), 0);
    const int uid = login(service.base(), "demo", "demo-pw");
    ASSERT_GT(uid, 0);
    const QString design = dir + "/vase";
    ASSERT_NO_FATAL_FAILURE(writeTestFile(design + ".png", "\x89PNG\r\n\x1a\n the picture"));
    ASSERT_NO_FATAL_FAILURE(writeTestFile(design + ".tvm", QByteArray(4000, 'a')));

    const QString staging = service.dataDir() + "/staging/";
    const struct Case {
        const char* name;
        QStringList files;  // under the staging folder, %1 the user's id
        qint64 size;
        bool published;
        const char* text;
    } cases[] = {
        {"the user's uploads from four other addresses",
         {"%1/127.0.0.2/a.tvm", "%1/127.0.0.3/a.tvm", "%1/127.0.0.4/a.tvm", "%1/127.0.0.5/a.tvm"},
         1, false, UploadRefusalText::kOwnShare},
        {"another user's uploads fill the area", {"999/127.0.0.1/full.tvm"},
         1024LL * 1024 * 1024, true, "Success!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList paths;
        for (const QString& name : c.files)
            paths << staging + (name.contains(QLatin1String("%1")) ? name.arg(uid) : name);
        for (const QString& path : paths) {
            ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.resize(c.size));
        }
        MessageRecorder messages;
        UpDialog dialog;
        dialog.setAccount(QStringLiteral("demo"), QStringLiteral("demo-pw"), uid);
        dialog.setWebBase(service.base());
        dialog.setBasePath(design);
        dialog.setDesignName(QStringLiteral("vase"));
        dialog.show();
        EXPECT_EQ(dialog.slotHttpUpload(), c.published);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown[0].text, QString::fromUtf8(c.text));
        HttpApi http;
        const QJsonObject list = http.postJson(ServiceAddresses::join(service.base(), "web/models"),
                                               FormBody("demo", "demo-pw").add("type", "1").bytes());
        EXPECT_EQ(list.value(QStringLiteral("lists")).toArray().size(), c.published ? 1 : 0);
        for (const QString& path : paths) {
            EXPECT_EQ(QFileInfo(path).size(), c.published ? 0 : c.size) << path.toStdString();
            QFile::remove(path);
        }
    }
}
