// The warehouse against scripted service replies: the list mirrored, the
// passes that fetch pictures and project files, stop and resume, and hostile
// names and paths.

#include "support/ScriptedHttpServer.h"
#include "support/TestPaths.h"

#include "app/online/HttpApi.h"
#include "app/online/JsonInt.h"
#include "app/online/Warehouse.h"
#include "app/online/WarehouseRoot.h"
#include "support/WrittenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using ZEL::Warehouse::ModelInfo;
using ZEL::Warehouse::jsonInt;

namespace {

// Compact JSON bytes, used as the body of every scripted list and info reply.
QByteArray json(const QJsonObject& o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One scripted model: its id, its name, the server paths of its picture and its project file, and
// the date the info reply reports.
struct Model {
    int mid;
    QString name;
    QString imagePath;
    QString filePath;
    int date;
};

// A service with a list of models, their information and their files.
class WarehouseFixture : public ::testing::Test {
protected:
    // Each test gets a fresh warehouse root. Every request goes through answer, so a test shapes
    // later replies just by changing the fields below.
    void SetUp() override
    {
        ZEL::setWarehouseRoot(TestPaths::freshDir(QStringLiteral("warehouse")) + "/");
        server.setHandler([this](const RecordedRequest& r) { return answer(r); });
    }
    // Clears the global root so it does not carry over to the next test.
    void TearDown() override { ZEL::setWarehouseRoot(QString()); }

    // Builds a warehouse for user demo/pw aimed at the scripted server. The tests show that kind 1
    // saves under MyUploads and kind 0 under MyFavorites.
    std::unique_ptr<ZEL::Warehouse::Warehouse> makeWarehouse(int kind = 1)
    {
        auto w = std::make_unique<ZEL::Warehouse::Warehouse>(QStringLiteral("demo"),
                                                             QStringLiteral("pw"), kind);
        w->setWebBase(server.base());
        return w;
    }

    // The checks run in order: an endless POST target first, then a padded target, then the plain
    // reply. leftJustified only pads, so a body already longer than paddedTo is sent unchanged.
    // Padding with blanks makes a list or info reply exactly the bound size without changing its
    // JSON.
    ScriptedReply answer(const RecordedRequest& r)
    {
        const QString target = QString::fromUtf8(r.target);
        // Only POSTs are answered endlessly here; a GET to the same target reaches the exact-match
        // check further down.
        if (!endlessTarget.isEmpty() && target.contains(endlessTarget) && r.method == "POST")
            return ScriptedReply::endlessPlain();
        if (!paddedTarget.isEmpty() && target.contains(paddedTarget)) {
            ScriptedReply reply = answerUnpadded(r);
            reply.body = reply.body.leftJustified(int(paddedTo), ' ');
            return reply;
        }
        return answerUnpadded(r);
    }

    ScriptedReply answerUnpadded(const RecordedRequest& r)
    {
        const QString target = QString::fromUtf8(r.target);
        // The list gives each model's id as text plus its name. Its status comes from listStatus,
        // so a test can send text, a number or a refusal.
        if (target.contains(QLatin1String("get_model_list"))) {
            QJsonArray list;
            for (const Model& m : models)
                list.append(QJsonObject{{"id", QString::number(m.mid)}, {"name", m.name}});
            return ScriptedReply::text(json({{"status", listStatus}, {"lists", list}}));
        }
        // The id is the text after the 19-character marker; for example, "…/get_model_info/mid/3"
        // gives mid 3. An unknown id is answered with status "0". The date is sent as text and the
        // type is always "1".
        const int at = target.indexOf(QLatin1String("get_model_info/mid/"));
        if (at >= 0) {
            const int mid = target.mid(at + 19).toInt();
            for (const Model& m : models) {
                if (m.mid == mid)
                    return ScriptedReply::text(json({{"status", infoStatus},
                                                     {"date", QString::number(m.date)},
                                                     {"name", m.name},
                                                     {"file_path", m.filePath},
                                                     {"image_path", m.imagePath},
                                                     {"type", "1"}}));
            }
            return ScriptedReply::text(json({{"status", "0"}}));
        }
        // An exact match on the target, which covers GET downloads of a file set as endless.
        if (target == endlessTarget)
            return ScriptedReply::endlessPlain();
        // Files are served from the map. The stall target pauses after stallAfter bytes, and the
        // cut target closes after 100 bytes, both well short of a 3000-byte project.
        if (files.contains(target)) {
            ScriptedReply reply = ScriptedReply::file(files.value(target), r);
            if (target == stallTarget)
                reply.stallAfter = stallAfter;
            if (target == cutTarget)
                reply.cutAfter = 100;
            return reply;
        }
        // Everything else gets a 404, including a file removed from the map and any path that is
        // not in it.
        return ScriptedReply::text("not found", 404);
    }

    // The picture body is "png of <name>", and the project is 3000 't' bytes followed by the name,
    // so each model's project differs and is longer than the stall and cut points.
    void addModel(const Model& m)
    {
        models.append(m);
        files[m.imagePath] = "png of " + m.name.toUtf8();
        files[m.filePath] = QByteArray(3000, 't') + m.name.toUtf8();
    }

    // Only GET targets are collected, and the tests treat these as the file fetches, apart from
    // the list and info calls.
    QStringList fileRequests() const
    {
        QStringList out;
        for (const RecordedRequest& r : server.requests()) {
            if (r.method == "GET")
                out << QString::fromUtf8(r.target);
        }
        return out;
    }

    // Keeps the event loop running, which the in-thread server needs, until the pass ends. Returns
    // false after 20 s.
    static bool settle(ZEL::Warehouse::Warehouse& w)
    {
        return QTest::qWaitFor([&] { return !w.isBusy(); }, 20000);
    }

    ScriptedHttpServer server;
    QList<Model> models;
    QMap<QString, QByteArray> files;
    // These are QJsonValue so a test can send the status as text or as a number.
    QJsonValue listStatus = QStringLiteral("1");
    QJsonValue infoStatus = QStringLiteral("1");
    QString cutTarget;  // sent in part, then the connection closes
    QString endlessTarget;  // answered without end
    QString paddedTarget;   // answered with blanks up to paddedTo bytes
    qint64 paddedTo = 0;
    // Target whose file reply pauses once stallAfter bytes have gone out.
    QString stallTarget;
    int stallAfter = -1;
};

}  // namespace

// jsonInt accepts integer text or whole numbers. Non-numeric text, a fraction, null and a boolean
// all give -1.
TEST(WarehouseJson, IntegersAsTextOrNumbers)
{
    const struct {
        QJsonValue value;
        int expected;
    } cases[] = {
        {QJsonValue(QStringLiteral("1")), 1}, {QJsonValue(1), 1},
        {QJsonValue(QStringLiteral("-3")), -3}, {QJsonValue(QStringLiteral("x")), -1},
        {QJsonValue(2.5), -1}, {QJsonValue(), -1}, {QJsonValue(true), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(jsonInt(c.value), c.expected);
}

// Models 3 and 5 are listed, while model 7 exists only on disk. updateList drops 7 from memory but
// leaves its .json and .tvm, and a new warehouse loads it again. New entries start with status 0
// and date -1.
TEST_F(WarehouseFixture, ListAddsNewModelsAndDropsGoneOnesKeepingTheirFiles)
{
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 10});
    addModel({5, "five", "/files/5.png", "/files/5.tvm", 10});
    auto w = makeWarehouse();
    EXPECT_TRUE(w->saveFolder().endsWith(QLatin1String("/demo/MyUploads/")));

    // A local record of a model the service no longer lists.
    ModelInfo local;
    local.mid = 7;
    local.name = QStringLiteral("seven");
    local.status = ModelInfo::Complete;
    local.date = 4;
    ASSERT_TRUE(local.write(w->saveFolder() + "seven.json"));
    // Opening for writing creates an empty .tvm beside the record.
    QFile(w->saveFolder() + "seven.tvm").open(QIODevice::WriteOnly);
    w->loadLocalRecords();
    ASSERT_TRUE(w->record(7));
    EXPECT_EQ(w->record(7)->date, 4);
    // localPath is the folder plus the saved name, with no extension.
    EXPECT_EQ(w->record(7)->localPath, w->saveFolder() + "seven");

    w->updateList();
    EXPECT_EQ(w->modelIds(), (QList<int>{3, 5}));
    EXPECT_FALSE(w->record(7));
    EXPECT_TRUE(QFile::exists(w->saveFolder() + "seven.json"));
    EXPECT_TRUE(QFile::exists(w->saveFolder() + "seven.tvm"));
    const auto three = w->record(3);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->name, QStringLiteral("three"));
    EXPECT_EQ(three->status, 0);
    EXPECT_EQ(three->date, -1);
    EXPECT_EQ(three->type, 1);

    auto again = makeWarehouse();
    again->loadLocalRecords();
    EXPECT_TRUE(again->record(7));
}

// Status "1" or 1 is accepted. "x" or 0 is refused and leaves the list empty.
TEST_F(WarehouseFixture, ListStatusAsTextOrNumberAndARefusal)
{
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 10});
    const struct {
        QJsonValue status;
        bool accepted;
    } cases[] = {{QStringLiteral("1"), true}, {1, true}, {QStringLiteral("x"), false},
                 {0, false}};
    for (const auto& c : cases) {
        listStatus = c.status;
        auto w = makeWarehouse();
        w->updateList();
        EXPECT_EQ(w->modelIds().size(), c.accepted ? 1 : 0) << c.status.toVariant().toString().toStdString();
    }
}

// A full pass fetches the picture before the project. The finished signal carries (mid, 0) on
// success. The record's keys come out sorted, file_size is the project's byte count, and date is
// the service's value.
TEST_F(WarehouseFixture, FullPassFetchesPictureThenProjectAndWritesTheRecord)
{
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 1700000000});
    auto w = makeWarehouse();
    w->updateList();
    QSignalSpy finished(w.get(), &ZEL::Warehouse::Warehouse::signalDownloadModelFinished);
    w->downloadAll();
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(fileRequests(), (QStringList{"/files/3.png", "/files/3.tvm"}));
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(1).toInt(), 0);

    const QString base = w->saveFolder() + "three";
    EXPECT_EQ(readTestFile(base + ".png"), files["/files/3.png"]);
    EXPECT_EQ(readTestFile(base + ".tvm"), files["/files/3.tvm"]);
    const QJsonObject record = QJsonDocument::fromJson(readTestFile(base + ".json")).object();
    EXPECT_EQ(record.keys(), (QStringList{"date", "file_size", "mid", "name", "status", "type"}));
    EXPECT_EQ(record.value("status").toInt(), 1);
    EXPECT_EQ(record.value("date").toInt(), 1700000000);
    EXPECT_EQ(record.value("file_size").toInt(), files["/files/3.tvm"].size());

    // Up to date: nothing is fetched; forced: fetched again.
    server.clearRequests();
    w->downloadAll();
    ASSERT_TRUE(settle(*w));
    EXPECT_TRUE(fileRequests().isEmpty());
    w->updateModel(3, true);
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(fileRequests(), (QStringList{"/files/3.png", "/files/3.tvm"}));
}

// A pictures-only pass stores status PictureOnly (3 in the JSON) and keeps date -1, so a later
// full pass still fetches the project.
TEST_F(WarehouseFixture, PicturesOnlyPassLeavesTheModelToFetch)
{
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 50});
    auto w = makeWarehouse();
    w->updateList();
    w->downloadPictures();
    ASSERT_TRUE(settle(*w));
    EXPECT_EQ(fileRequests(), QStringList{"/files/3.png"});
    const auto r = w->record(3);
    EXPECT_EQ(r->status, ModelInfo::PictureOnly);
    EXPECT_EQ(r->date, -1);
    EXPECT_FALSE(QFile::exists(w->saveFolder() + "three.tvm"));
    ModelInfo stored;
    ASSERT_TRUE(stored.read(w->saveFolder() + "three.json"));
    EXPECT_EQ(stored.status, 3);
    EXPECT_EQ(stored.date, -1);
}

TEST_F(WarehouseFixture, StopDuringTheProjectFileThenResume)
{
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 50});
    stallTarget = "/files/3.tvm";
    stallAfter = 1000;
    auto w = makeWarehouse();
    w->updateList();
    // The project file's bytes so far, kept for resuming beside it.
    const QString stored = w->saveFolder() +
                           ZEL::HttpApi::resumeName(server.base() + "/files/3.tvm") + ".tmp";
    w->downloadAll();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(stored).size() == stallAfter; }, 20000));
    EXPECT_EQ(w->state(), ZEL::Warehouse::Warehouse::Project);
    w->onStop();
    EXPECT_FALSE(w->isBusy());
    EXPECT_EQ(w->record(3)->status, 0);
    EXPECT_EQ(w->record(3)->date, -1);

    stallTarget.clear();
    server.clearRequests();
    w->downloadAll();
    ASSERT_TRUE(settle(*w));
    // The last request for the project wins, so the header checked is the one from the resumed
    // fetch.
    QByteArray range;
    for (const RecordedRequest& r : server.requests()) {
        if (r.target == "/files/3.tvm")
            range = r.headers.value("range");
    }
    EXPECT_EQ(range, "bytes=1000-");
    EXPECT_EQ(readTestFile(w->saveFolder() + "three.tvm"), files["/files/3.tvm"]);
    EXPECT_EQ(w->record(3)->status, ModelInfo::Complete);
}

// A "/" in a name becomes "_", so "../../x" is saved as ".._.._x" and "a/b" as "a_b". Model 4's
// picture path is not fetched, and no file named after it appears. The second "vase" (model 6) is
// saved as "vase (6)", while model 5 keeps "vase".
TEST_F(WarehouseFixture, HostileNamesAndPathsStayInTheirFolder)
{
    addModel({2, "../../x", "/files/2.png", "/files/2.tvm", 5});
    addModel({3, "a/b", "/files/3.png", "/files/3.tvm", 5});
    addModel({4, "far", "@other.host/x.png", "/files/4.tvm", 5});
    addModel({5, "vase", "/files/5.png", "/files/5.tvm", 5});
    addModel({6, "vase", "/files/6.png", "/files/6.tvm", 5});
    auto w = makeWarehouse();
    w->updateList();
    w->downloadAll();
    ASSERT_TRUE(settle(*w));

    // Nothing was asked of another host, and model 4 fetched nothing.
    for (const QString& t : fileRequests())
        EXPECT_TRUE(t.startsWith(QLatin1String("/files/")) && !t.contains("4.")) << t.toStdString();
    // QDir::Hidden is needed to list names that begin with a dot, such as ".._.._x.json".
    const QDir folder(w->saveFolder());
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden);
    names.sort();
    EXPECT_EQ(names, (QStringList{".._.._x.json", ".._.._x.png", ".._.._x.tvm", "a_b.json",
                                  "a_b.png", "a_b.tvm", "vase (6).json", "vase (6).png",
                                  "vase (6).tvm", "vase.json", "vase.png", "vase.tvm"}));
    EXPECT_EQ(readTestFile(w->saveFolder() + "vase.tvm"), files["/files/5.tvm"]);
    EXPECT_EQ(readTestFile(w->saveFolder() + "vase (6).tvm"), files["/files/6.tvm"]);
    // The records keep the service's names.
    EXPECT_EQ(w->record(3)->name, QStringLiteral("a/b"));
    // Nothing above the user's folder was written.
    EXPECT_FALSE(QFile::exists(ZEL::warehouseRoot() + "x.png"));
}

// Model 3 fails in three ways while model 5 succeeds. The signals come in order, (3,1) then (5,0).
// Model 3 ends Failed with date -1. When the picture is missing, the project of model 3 is never
// requested.
TEST_F(WarehouseFixture, FailedDownloadMarksTheModelAndThePassGoesOn)
{
    const struct {
        const char* what;
        const char* missing;  // answered 404
        const char* cut;      // closed after part of it
    } cases[] = {
        {"picture missing", "/files/3.png", ""},
        {"project missing", "/files/3.tvm", ""},
        {"project cut short", "", "/files/3.tvm"},
    };
    for (const auto& c : cases) {
        // A fresh root for each case, so files from the previous case do not count as already
        // fetched.
        ZEL::setWarehouseRoot(TestPaths::freshDir(QStringLiteral("failing")) + "/");
        models.clear();
        files.clear();
        server.clearRequests();
        addModel({3, "three", "/files/3.png", "/files/3.tvm", 50});
        addModel({5, "five", "/files/5.png", "/files/5.tvm", 60});
        files.remove(c.missing);
        cutTarget = c.cut;
        auto w = makeWarehouse();
        w->updateList();
        QSignalSpy finished(w.get(), &ZEL::Warehouse::Warehouse::signalDownloadModelFinished);
        w->downloadAll();
        ASSERT_TRUE(settle(*w)) << c.what;

        ASSERT_EQ(finished.size(), 2) << c.what;
        EXPECT_EQ(finished.at(0), (QList<QVariant>{3, 1})) << c.what;
        EXPECT_EQ(finished.at(1), (QList<QVariant>{5, 0})) << c.what;
        EXPECT_EQ(w->record(3)->status, ModelInfo::Failed) << c.what;
        EXPECT_EQ(w->record(3)->date, -1) << c.what;
        EXPECT_EQ(w->record(5)->status, ModelInfo::Complete) << c.what;
        EXPECT_EQ(readTestFile(w->saveFolder() + "five.tvm"), files["/files/5.tvm"]) << c.what;
        // A failed picture skips the project file.
        EXPECT_EQ(fileRequests().contains("/files/3.tvm"), QString(c.missing) != "/files/3.png")
            << c.what;
    }
}

// The disk record says "three", Complete, date 5. The service now offers "renamed" with date 99
// but refuses with "0", -1 or "no". Neither a pass nor a non-forced update fetches anything or
// emits finished. The record and its bytes stay the same, and type 0, remoteDate -1 and the empty
// paths show that no field of the refused reply was taken.
TEST_F(WarehouseFixture, RefusedInformationChangesNothingEvenWithFields)
{
    addModel({3, "renamed", "/files/3.png", "/files/3.tvm", 99});
    auto w = makeWarehouse();
    ModelInfo local;
    local.mid = 3;
    local.name = QStringLiteral("three");
    local.status = ModelInfo::Complete;
    local.date = 5;
    local.fileSize = 1234;
    const QString recordFile = w->saveFolder() + "three.json";
    ASSERT_TRUE(local.write(recordFile));
    const QByteArray stored = readTestFile(recordFile);

    for (const QJsonValue& refusal : {QJsonValue(QStringLiteral("0")), QJsonValue(-1),
                                       QJsonValue(QStringLiteral("no"))}) {
        infoStatus = refusal;
        auto again = makeWarehouse();
        again->loadLocalRecords();
        QSignalSpy finished(again.get(), &ZEL::Warehouse::Warehouse::signalDownloadModelFinished);
        server.clearRequests();
        again->downloadAll();
        ASSERT_TRUE(settle(*again));
        again->updateModel(3, false);
        ASSERT_TRUE(settle(*again));

        EXPECT_TRUE(fileRequests().isEmpty());
        EXPECT_TRUE(finished.isEmpty());
        const auto r = again->record(3);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->name, QStringLiteral("three"));
        EXPECT_EQ(r->status, ModelInfo::Complete);
        EXPECT_EQ(r->date, 5);
        EXPECT_EQ(r->type, 0);
        EXPECT_EQ(r->remoteDate, -1);
        EXPECT_TRUE(r->filePath.isEmpty());
        EXPECT_TRUE(r->imagePath.isEmpty());
        EXPECT_EQ(readTestFile(recordFile), stored);
        EXPECT_FALSE(QFile::exists(w->saveFolder() + "renamed.json"));
    }
}

// The list, a model's information, its picture and its project file are
// each taken up to what the service can honestly send for them, and no
// further: a reply of exactly that size is used, one without end is
// stopped at it, and nothing of it is kept.
TEST_F(WarehouseFixture, EachReplyIsTakenUpToTheBoundOfItsKind)
{
    // Each kind has two runs: a reply of exactly maxReplyBytes, or an endless one. An endless list
    // means nothing is listed and no signal is sent. An endless info reply gives (3,1), TooLarge
    // and status Nothing. An endless file gives (3,1) and an empty file. Every bounded reply
    // succeeds.
    const struct {
        const char* target;
        ZEL::ReplyKind kind;
        bool download;
    } cases[] = {
        {"get_model_list", ZEL::ReplyKind::List, false},
        {"get_model_info", ZEL::ReplyKind::Form, false},
        {"/files/3.png", ZEL::ReplyKind::Picture, true},
        {"/files/3.tvm", ZEL::ReplyKind::Project, true},
    };
    for (const auto& c : cases) {
        for (const bool endless : {false, true}) {
            const std::string label = std::string(c.target) + (endless ? " endless" : " at the bound");
            ZEL::setWarehouseRoot(TestPaths::freshDir(QStringLiteral("bounded")) + "/");
            const qint64 bound = ZEL::maxReplyBytes(c.kind);
            models.clear();
            files.clear();
            addModel({3, "three", "/files/3.png", "/files/3.tvm", 50});
            endlessTarget = endless ? QString::fromLatin1(c.target) : QString();
            // List and info replies are padded with blanks up to the bound, while downloads
            // instead get a file body of exactly the bound.
            paddedTarget = !endless && !c.download ? QString::fromLatin1(c.target) : QString();
            paddedTo = bound;
            if (!endless && c.download)
                files[c.target] = QByteArray(int(bound), 'f');

            auto w = makeWarehouse();
            QSignalSpy finished(w.get(), &ZEL::Warehouse::Warehouse::signalDownloadModelFinished);
            w->updateList();
            w->downloadAll();
            // listed is false only for an endless list; informed is also false for an endless info
            // reply.
            const bool listed = !endless || QByteArray(c.target) != "get_model_list";
            const bool informed = listed && (!endless || QByteArray(c.target) != "get_model_info");
            // Waited for in an event loop: the server runs in this thread too.
            if (listed)
                ASSERT_TRUE(finished.count() > 0 || finished.wait(60000)) << label;
            EXPECT_FALSE(w->isBusy()) << label;
            EXPECT_EQ(w->modelIds().size(), listed ? 1 : 0) << label;
            // A model whose information could not be had is told as failed
            // too, its record left as it was.
            ASSERT_EQ(finished.size(), listed ? 1 : 0) << label;
            if (listed)
                EXPECT_EQ(finished.first(), (QList<QVariant>{3, endless ? 1 : 0})) << label;
            if (listed && !informed) {
                EXPECT_EQ(w->lastProblem().failure, ZEL::HttpApi::Failure::TooLarge) << label;
                EXPECT_EQ(w->record(3)->status, ModelInfo::Nothing) << label;
            }
            // three.json is written only when no reply was endless.
            EXPECT_EQ(QFileInfo::exists(w->saveFolder() + "three.json"), !endless) << label;
            const QString file = w->saveFolder() + (QByteArray(c.target).endsWith(".tvm")
                                                        ? "three.tvm" : "three.png");
            if (c.download)
                EXPECT_EQ(QFileInfo(file).size(), endless ? 0 : bound) << label;
            const ZEL::HttpApi* http = w->httpClient();
            // Downloads count bytes in downloadReplyBytes, while list and info replies count in
            // replyBytes; neither may pass the bound.
            EXPECT_LE(c.download ? http->downloadReplyBytes() : http->replyBytes(), bound) << label;
            // Nothing of a refused file stays to resume from.
            EXPECT_EQ(QDir(w->saveFolder()).entryList({"*.tmp", "*.tpp"}, QDir::Files),
                      QStringList())
                << label;
        }
    }
    endlessTarget.clear();
}

// Passes are requested again while one runs: right away, from the finished handler between models,
// and by a forced updateModel. Each of the four files must still be fetched exactly once.
TEST_F(WarehouseFixture, PassRequestedWhileOneRunsFetchesEachFileOnce)
{
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 50});
    addModel({5, "five", "/files/5.png", "/files/5.tvm", 60});
    auto w = makeWarehouse();
    w->updateList();
    // Asked again between the models, too.
    QObject::connect(w.get(), &ZEL::Warehouse::Warehouse::signalDownloadModelFinished, w.get(),
                     [&] {
                         w->downloadAll();
                         w->downloadPictures();
                     });
    w->downloadAll();
    // The pass must still be running here so the calls below arrive mid-pass.
    ASSERT_TRUE(w->isBusy());
    w->downloadAll();
    w->downloadPictures();
    w->updateModel(3, true);
    ASSERT_TRUE(settle(*w));

    QStringList fetched = fileRequests();
    fetched.sort();
    EXPECT_EQ(fetched, (QStringList{"/files/3.png", "/files/3.tvm", "/files/5.png",
                                    "/files/5.tvm"}));
    EXPECT_EQ(w->record(3)->status, ModelInfo::Complete);
    EXPECT_EQ(w->record(5)->status, ModelInfo::Complete);
}

namespace {

// Holds each message seen while the handler is installed, as "<type number>: text".
QStringList quietCheckLines;

void recordLine(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    quietCheckLines << QString::number(int(type)) + ": " + text;
}

}  // namespace

// Skipped when logging rules come from outside, since they can change which messages reach the
// handler. The warehouse is destroyed inside the block, before the old handler returns, so
// messages from its teardown are caught too. Any message of any type fails the test.
TEST_F(WarehouseFixture, NormalPassWritesNothingToTheTerminal)
{
    if (qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF"))
        GTEST_SKIP() << "logging rules set from outside";
    addModel({3, "three", "/files/3.png", "/files/3.tvm", 50});
    quietCheckLines.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordLine);
    {
        auto w = makeWarehouse();
        w->updateList();
        w->downloadAll();
        settle(*w);
        w->updateModel(3, true);
        settle(*w);
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(quietCheckLines.isEmpty()) << quietCheckLines.join('\n').toStdString();
}
