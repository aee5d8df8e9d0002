// The design upload: picture, project file and design form, and the message
// each outcome shows.

#include "OnlineTestSupport.h"
#include "ScriptedHttpServer.h"
#include "support/TestPaths.h"

#include "app/online/UpDialog.h"

#include <QFile>
#include <QUrlQuery>

#include <gtest/gtest.h>

using ZEL::Design::MyDesign::UpDialog;

TEST(UpDialog, EncodedFileNames)
{
    EXPECT_EQ(UpDialog::encodedFileName(QStringLiteral("vase")), QStringLiteral("dmFzZQ=="));
    EXPECT_EQ(UpDialog::encodedFileName(QStringLiteral("??>")), QStringLiteral("Pz8_"));
    EXPECT_EQ(UpDialog::encodedFileName(QStringLiteral("???")), QStringLiteral("Pz8a"));
}

TEST(UpDialog, OutcomesOfEachStep)
{
    struct Case {
        const char* name;
        QList<ScriptedReply> replies;  // picture, project file, form
        bool removeProject;
        const char* title;
        const char* text;
        int requests;
        bool result;
    };
    const QString limit = QStringLiteral(
        "the number of models in your center is more than ten,please cancel some of them "
        "optionally!");
    const Case cases[] = {
        {"limit reached", {ScriptedReply::text("4")}, false, "Upload Hint", nullptr, 1, false},
        {"picture refused", {ScriptedReply::text("0")}, false, "Upload Error", "File failed!", 1,
         false},
        {"picture error status", {ScriptedReply::text("1", 500)}, false, "Upload Error",
         "File failed!", 1, false},
        {"project refused", {ScriptedReply::text("2"), ScriptedReply::text("0")}, false,
         "Upload Error", "File failed!", 2, false},
        {"project file gone", {ScriptedReply::text("1")}, true, "Upload Error", "File failed!", 1,
         false},
        {"form refused",
         {ScriptedReply::text("2"), ScriptedReply::text("1"), ScriptedReply::text("0", 400)},
         false, "Upload Error", "File failed!", 3, false},
        {"all accepted",
         {ScriptedReply::text("2"), ScriptedReply::text("1"), ScriptedReply::text("17")}, false,
         "Upload Success", "Success!", 3, true},
    };
    for (const Case& c : cases) {
        const QString dir = TestPaths::freshDir(QStringLiteral("upload"));
        {
            QFile png(dir + "/vase.png");
            png.open(QIODevice::WriteOnly);
            png.write("\x89PNG picture");
            QFile tvm(dir + "/vase.tvm");
            tvm.open(QIODevice::WriteOnly);
            tvm.write("project");
        }
        if (c.removeProject)
            QFile::remove(dir + "/vase.tvm");

        ScriptedHttpServer server;
        for (const ScriptedReply& r : c.replies)
            server.enqueue(r);
        MessageRecorder messages;
        UpDialog dialog;
        dialog.setAccount(QStringLiteral("demo"), QStringLiteral("pw&x"), 42);
        dialog.setWebBase(server.base());
        dialog.setBasePath(dir + "/vase");
        dialog.setDesignName(QStringLiteral("vase"));
        dialog.setFields(QStringLiteral("&cate_id=0&description=a AND b EQUALS c"));
        dialog.show();
        EXPECT_EQ(dialog.slotHttpUpload(), c.result) << c.name;
        EXPECT_FALSE(dialog.isVisible()) << c.name;

        ASSERT_EQ(messages.shown.size(), 1) << c.name;
        EXPECT_EQ(messages.shown[0].title, QString::fromLatin1(c.title)) << c.name;
        EXPECT_EQ(messages.shown[0].text, c.text ? QString::fromLatin1(c.text) : limit) << c.name;
        // A success is told as information, a failure as a warning.
        EXPECT_EQ(messages.shown[0].icon == ZEL::MessageSink::informationIcon(), c.result) << c.name;
        ASSERT_EQ(server.requests().size(), c.requests) << c.name;

        const RecordedRequest& picture = server.requests().at(0);
        EXPECT_EQ(picture.target, "/index.php?s=/home/Model/vykUpload/uid/42/filename/dmFzZQ==/type/0");
        EXPECT_EQ(picture.body, "\x89PNG picture");
        EXPECT_EQ(picture.headers.value("content-disposition"), "form-data;name='file';");
        if (c.requests == 3) {
            const RecordedRequest& form = server.requests().at(2);
            EXPECT_EQ(form.target, "/index.php?s=/Home/Model/vykAddModel");
            const QUrlQuery fields(QString::fromUtf8(form.body));
            const auto value = [&](const char* key) {
                return fields.queryItemValue(QLatin1String(key), QUrl::FullyDecoded);
            };
            EXPECT_TRUE(form.body.startsWith("username=demo&password=pw%26x&")) << form.body.constData();
            EXPECT_EQ(value("filename"), QStringLiteral("dmFzZQ=="));
            EXPECT_EQ(value("name"), QStringLiteral("vase"));
            EXPECT_EQ(value("cate_id"), QStringLiteral("0"));
            EXPECT_EQ(value("description"), QStringLiteral("a AND b EQUALS c"));
        }
    }
}

TEST(UpDialog, RefusesPlainHttpToAnotherHost)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("upload_remote"));
    QFile png(dir + "/vase.png");
    png.open(QIODevice::WriteOnly);
    png.write("p");
    png.close();
    MessageRecorder messages;
    UpDialog dialog;
    dialog.setAccount(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    dialog.setWebBase(QStringLiteral("http://example.invalid"));
    dialog.setBasePath(dir + "/vase");
    dialog.setDesignName(QStringLiteral("vase"));
    EXPECT_FALSE(dialog.slotHttpUpload());
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown[0].text, QStringLiteral("File failed!"));
}
