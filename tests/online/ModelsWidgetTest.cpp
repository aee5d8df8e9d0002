// The warehouse grid: layout, texts of sizes and progress, the menu during a
// pass, and which clicks open a model.

#include "support/ScopedFileSizeLimit.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestPaths.h"
#include "support/TranslationResource.h"

#include "app/online/FailureText.h"
#include "app/online/HttpApi.h"
#include "app/online/ModelInfoButton.h"
#include "app/online/ModelsWidget.h"
#include "app/online/ProgressPieWidget.h"
#include "app/online/Warehouse.h"
#include "app/online/WarehouseRoot.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTranslator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace ZEL::Warehouse;

namespace {

// Record files for the given ids in the uploads folder of user "demo".
void writeRecords(const QList<int>& ids, int status = ModelInfo::Nothing)
{
    const QString folder = ZEL::warehouseRoot() + "demo/MyUploads/";
    QDir().mkpath(folder);
    for (int mid : ids) {
        ModelInfo r;
        r.mid = mid;
        r.name = QStringLiteral("m%1").arg(mid);
        r.status = status;
        r.write(folder + r.name + ".json");
    }
}

class ModelsWidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ZEL::setWarehouseRoot(TestPaths::freshDir(QStringLiteral("grid")) + "/");
    }
    void TearDown() override { ZEL::setWarehouseRoot(QString()); }
};

}  // namespace

TEST(ModelsWidgetTexts, SizesAndProgress)
{
    EXPECT_EQ(ModelInfoButton::sizeText(5000000), QStringLiteral("4882 KB"));
    EXPECT_EQ(ModelInfoButton::sizeText(20000000), QStringLiteral("20 MB"));
    EXPECT_EQ(ModelInfoButton::sizeText(11 * 1024 * 1024 - 1), QStringLiteral("11263 KB"));
    const struct {
        int state;
        qint64 pos;
        qint64 total;
        const char* text;
    } progress[] = {
        {ZEL::Warehouse::Warehouse::Picture, 51200, 204800, "vase.png\n50 of 200 KB"},
        {ZEL::Warehouse::Warehouse::Project, 0, 2048, "vase.tvm\n0 of 2 KB"},
        {ZEL::Warehouse::Warehouse::Project, 187 * 1024, 512 * 1024, "vase.tvm\n187 of 512 KB"},
        // From a total of 1 MB on, both in MB.
        {ZEL::Warehouse::Warehouse::Project, 512 * 1024, 1024 * 1024, "vase.tvm\n0.5 of 1.0 MB"},
        {ZEL::Warehouse::Warehouse::Project, 3932160, 12558493, "vase.tvm\n3.8 of 12.0 MB"},
        // No total known: what arrived.
        {ZEL::Warehouse::Warehouse::Project, 5000, -1, "vase.tvm\n4 KB"},
        {ZEL::Warehouse::Warehouse::Project, 3 * 1024 * 1024, -1, "vase.tvm\n3.0 MB"},
        {ZEL::Warehouse::Warehouse::Info, 1024, 4096, "vase\n1 of 4 KB"},
    };
    for (const auto& p : progress)
        EXPECT_EQ(ModelsWidget::progressText("vase", p.state, p.pos, p.total), QString::fromUtf8(p.text));

    ProgressPieWidget pie;
    pie.setProgress(51200, 204800);
    EXPECT_NEAR(pie.spanAngle(), 4320, 2);  // about three quarters of the disc
}

TEST_F(ModelsWidgetTest, GridOfTwoColumns)
{
    const struct {
        int models;
        QSize size;
    } cases[] = {{0, {256, 240}}, {1, {256, 240}}, {5, {256, 365}}, {6, {256, 485}}};
    for (const auto& c : cases) {
        ZEL::setWarehouseRoot(TestPaths::freshDir(QStringLiteral("grid")) + "/");
        QList<int> ids;
        for (int i = 1; i <= c.models; ++i)
            ids << i;
        writeRecords(ids);
        ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
        EXPECT_EQ(w.size(), c.size) << c.models;
        if (c.models == 5) {
            EXPECT_EQ(w.button(5)->pos(), QPoint(5, 245));
            EXPECT_EQ(w.button(4)->pos(), QPoint(130, 125));
        }
    }
}

TEST_F(ModelsWidgetTest, OnlyDownloadedModelsOpen)
{
    writeRecords({1}, ModelInfo::PictureOnly);
    writeRecords({2}, ModelInfo::Complete);
    writeRecords({3}, ModelInfo::Failed);
    const QString folder = ZEL::warehouseRoot() + "demo/MyUploads/";
    QFile(folder + "m2.tvm").open(QIODevice::WriteOnly);
    QFile(folder + "m3.tvm").open(QIODevice::WriteOnly);
    ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    QSignalSpy open(&w, &ModelsWidget::signalOpenModel);
    for (int mid : {1, 2, 3})
        w.button(mid)->click();
    ASSERT_EQ(open.size(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), folder + "m2.tvm");
    // A failed model says so in its tool tip.
    EXPECT_TRUE(w.button(3)->toolTip().contains("Error"));
}

TEST_F(ModelsWidgetTest, MenuDuringAPassOffersOnlyStop)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest& r) {
        if (r.target.contains("get_model_info"))
            return ScriptedReply::text(
                R"({"status":"1","date":"9","name":"m1","file_path":"/f/1.tvm","image_path":"/f/1.png","type":"1"})");
        ScriptedReply stalled = ScriptedReply::text("x");
        stalled.stall = true;
        return stalled;
    });
    writeRecords({1});
    ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    w.store()->setWebBase(server.base());

    const auto visible = [&] {
        QList<int> out;
        for (int key = 0; key < 4; ++key) {
            if (w.action(ModelsWidget::Action(key))->isVisible())
                out << key;
        }
        return out;
    };
    w.onShowMenu(QPoint(10, 10), 1);
    EXPECT_EQ(visible(), (QList<int>{ModelsWidget::UpdateList, ModelsWidget::UpdateModel,
                                     ModelsWidget::UpdateAll}));
    w.contextMenu()->hide();

    w.onUpdateAll();
    ASSERT_TRUE(w.store()->isBusy());
    w.onShowMenu(QPoint(10, 10), 1);
    EXPECT_EQ(visible(), QList<int>{ModelsWidget::Stop});
    w.contextMenu()->hide();
    w.onStop();
    EXPECT_FALSE(w.store()->isBusy());
}

// A right click on a model of the grid opens the grid's menu, offering
// "UpdateModel" for that very model.
TEST_F(ModelsWidgetTest, RightClickOnAModelOpensItsMenu)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) { return ScriptedReply::text(R"({"status":"0"})"); });
    writeRecords({1, 2});
    ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    w.store()->setWebBase(server.base());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_FALSE(w.store()->isBusy());
    ASSERT_TRUE(w.button(2));

    ModelInfoButton* b = w.button(2);
    QTest::mouseClick(w.windowHandle(), Qt::RightButton, Qt::NoModifier,
                      b->mapTo(&w, b->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.contextMenu()->isVisible(); }, 2000));
    EXPECT_TRUE(w.action(ModelsWidget::UpdateModel)->isVisible());
    EXPECT_TRUE(w.action(ModelsWidget::UpdateList)->isVisible());

    // Its "UpdateModel" asks for the model that was clicked.
    const auto infoRequests = [&] {
        QStringList targets;
        for (const RecordedRequest& r : server.requests()) {
            if (r.target.contains("get_model_info"))
                targets << QString::fromLatin1(r.target);
        }
        return targets;
    };
    // (The pictures fetched after the first listing asked for both.)
    const int before = infoRequests().size();
    w.action(ModelsWidget::UpdateModel)->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return infoRequests().size() > before; }, 20000));
    EXPECT_EQ(infoRequests().mid(before),
              QStringList{QStringLiteral("/index.php?s=/Home/Update/get_model_info/mid/2")});
    w.contextMenu()->hide();
}

// The grid starts from the local records and asks the service nothing when
// it is shown; "UpdateList" asks for the list.
TEST_F(ModelsWidgetTest, ListIsAskedForOnlyThroughUpdateList)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest& r) {
        if (r.target.contains("get_model_list"))
            return ScriptedReply::text(
                R"({"status":"1","lists":[{"id":"3","name":"three"},{"id":"5","name":"five"}]})");
        return ScriptedReply::text(R"({"status":"0"})");
    });
    writeRecords({3});
    ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    w.store()->setWebBase(server.base());
    w.show();
    w.hide();
    w.show();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(w.button(3));
    EXPECT_FALSE(w.button(5));

    QSignalSpy updated(&w, &ModelsWidget::signalUpdated);
    w.onUpdateList();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.store()->isBusy(); }, 20000));
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_TRUE(server.requests().first().target.contains("get_model_list"));
    EXPECT_EQ(updated.size(), 1);
    ASSERT_TRUE(w.button(5));
    EXPECT_EQ(w.button(5)->modelName(), QStringLiteral("five"));
}

// While a model downloads, its button shows what arrived and the total, in
// the program's English and Chinese alike, each line whole within the
// button (its picture gives up the room the lines need); only a name too
// long for it is cut, in its middle. Once the download ends, the button
// is as before.
TEST_F(ModelsWidgetTest, ProgressFitsItsButton)
{
    initTranslationResource();
    writeRecords({1});
    const QString longName = QStringLiteral("a rather long name for a model of the warehouse");
    const struct {
        qint64 pos;
        qint64 total;
    } amounts[] = {
        {187 * 1024, 512 * 1024},
        {1023 * 1024, 1023 * 1024},
        {64LL * 1024 * 1024 - 1, 64LL * 1024 * 1024},
        {12558493, -1},
    };
    for (const bool chinese : {false, true}) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        QTranslator translator;
        if (chinese) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translation/tarvo_chs.qm")));
            ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
        }
        ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
        ModelInfoButton* b = w.button(1);
        ASSERT_TRUE(b);
        for (const auto& a : amounts) {
            SCOPED_TRACE(a.pos);
            for (const QString& name : {b->modelName(), longName}) {
                b->info()->name = name;
                w.onDownloadProgress(1, ZEL::Warehouse::Warehouse::Project, a.pos, a.total);
                const QStringList shown = b->text().split(QLatin1Char('\n'));
                const QStringList whole
                    = ModelsWidget::progressText(name, ZEL::Warehouse::Warehouse::Project, a.pos,
                                                 a.total)
                          .split(QLatin1Char('\n'));
                ASSERT_EQ(shown.size(), 2);
                ASSERT_EQ(whole.size(), 2);
                EXPECT_EQ(shown[1], whole[1]);
                if (chinese && a.total >= 0)
                    EXPECT_FALSE(whole[1].contains(QLatin1String(" of "))) << whole[1].toStdString();
                // Every line shows: the button's own measure of its picture
                // and text fits its size.
                EXPECT_LE(b->sizeHint().width(), b->width()) << b->text().toStdString();
                EXPECT_LE(b->sizeHint().height(), b->height()) << b->text().toStdString();
                EXPECT_GE(b->iconSize().height(), 60);
                if (name == longName) {
                    EXPECT_NE(shown[0], whole[0]);
                } else {
                    EXPECT_EQ(shown[0], whole[0]);
                }
            }
        }
        b->info()->name = QStringLiteral("m1");
        w.onDownloadModelFinished(1, 0);
        EXPECT_EQ(b->text(), QStringLiteral("m1"));
        EXPECT_EQ(b->iconSize(), QSize(100, 100));
    }
}

// A model that fails to download is told below the grid: its name, why it
// failed in words of its own failure, and what to do; its button's tool tip
// says the same. The service gone, its certificate refused, the file gone
// from it, an answer cut short, unreadable or compressed: each in its own
// words; a disk without room for the model names the folder it is stored
// in. The next pass that gets the model forgets the failure.
TEST_F(ModelsWidgetTest, AFailedDownloadIsToldWithItsReason)
{
    using Failure = ZEL::HttpApi::Failure;
    ScriptedHttpServer::trustTestAuthority();
    const auto info = ScriptedReply::text(
        R"({"status":"1","date":"9","name":"vase","file_path":"/f/1.tvm","image_path":"/f/1.png","type":"1"})");
    const QByteArray picture = "png of the vase";
    const QByteArray largePicture(256 * 1024, 'p');
    const struct {
        const char* name;
        std::function<ScriptedReply(const RecordedRequest&)> pictureReply;  // none: the service is gone
        const char* certificate;  // the service over TLS with it, when given
        Failure failure;
        int status;
        int modelStatus;  // the model's record afterwards
        rlim_t roomBytes; // when not 0, no file may grow past it during the pass
    } cases[] = {
        {"file gone", [](const RecordedRequest&) { return ScriptedReply::text("gone", 404); },
         nullptr, Failure::Status, 404, ModelInfo::Failed, 0},
        {"cut short",
         [&](const RecordedRequest& r) {
             ScriptedReply reply = ScriptedReply::file(picture, r);
             reply.cutAfter = 4;
             reply.resetAtCut = true;
             return reply;
         },
         nullptr, Failure::Network, 0, ModelInfo::Failed, 0},
        {"unreadable",
         [](const RecordedRequest&) {
             ScriptedReply reply = ScriptedReply::text("png");
             reply.framing = ScriptedReply::Framing::Close;
             reply.addHeader("Content-Length", "one");
             return reply;
         },
         nullptr, Failure::Malformed, 0, ModelInfo::Failed, 0},
        {"compressed",
         [&](const RecordedRequest&) {
             ScriptedReply reply = ScriptedReply::text(picture);
             reply.addHeader("Content-Encoding", "gzip");
             return reply;
         },
         nullptr, Failure::Encoded, 0, ModelInfo::Failed, 0},
        // The model's information cannot be asked for: its record stays.
        {"service gone", nullptr, nullptr, Failure::Network, 0, ModelInfo::Nothing, 0},
        {"certificate refused", [&](const RecordedRequest& r) { return ScriptedReply::file(picture, r); },
         "self-signed", Failure::Insecure, 0, ModelInfo::Nothing, 0},
        {"no room",
         [&](const RecordedRequest& r) { return ScriptedReply::file(largePicture, r); },
         nullptr, Failure::NoRoom, 0, ModelInfo::Failed, 64 * 1024},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ZEL::setWarehouseRoot(TestPaths::freshDir(QStringLiteral("grid")) + "/");
        writeRecords({1, 2, 3});
        ScriptedHttpServer server;
        if (c.certificate) {
            const QString files = TestPaths::data(QStringLiteral("tls/")) + c.certificate;
            ASSERT_TRUE(server.serveTls(files + QStringLiteral(".pem"), files + QStringLiteral(".key")));
        }
        bool failing = true;
        server.setHandler([&](const RecordedRequest& r) {
            if (r.target.contains("get_model_info"))
                return r.target.endsWith("/mid/1") ? info : ScriptedReply::text(R"({"status":"0"})");
            if (failing && c.pictureReply)
                return c.pictureReply(r);
            return ScriptedReply::file(picture, r);
        });
        ModelsWidget w(QStringLiteral("demo"), QStringLiteral("pw"), 1);
        QString base = server.base();
        if (!c.pictureReply) {
            quint16 gonePort = 0;
            {
                ScriptedHttpServer gone;
                gonePort = gone.serverPort();
            }
            base = QStringLiteral("http://127.0.0.1:%1").arg(gonePort);
        }
        w.store()->setWebBase(base);
        w.show();
        const QSize before = w.size();
        QSignalSpy updated(&w, &ModelsWidget::signalUpdated);
        EXPECT_TRUE(w.problemLine()->isHidden());

        {
            std::optional<ScopedFileSizeLimit> disk;
            if (c.roomBytes != 0) {
                disk.emplace(c.roomBytes);
                ASSERT_TRUE(disk->isApplied());
            }
            w.onUpdateAll();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !w.store()->isBusy(); }, 30000));
        }
        const QString folder = QDir(ZEL::warehouseRoot() + "demo/MyUploads").absolutePath();
        const QString why = ZEL::FailureText::text(ZEL::FailureText::Work::Download, c.failure,
                                                    c.status, folder);
        ASSERT_FALSE(why.isEmpty());
        if (c.failure == Failure::NoRoom) {
            EXPECT_TRUE(why.contains(QDir::toNativeSeparators(folder))) << why.toStdString();
        }
        EXPECT_EQ(w.store()->record(1)->status, c.modelStatus);
        QLabel* line = w.problemLine();
        EXPECT_FALSE(line->isHidden());
        // When the model's information could not be asked for, none could:
        // every model failed, and the line tells the last.
        const QString name
            = c.modelStatus == ModelInfo::Nothing ? QStringLiteral("m3") : QStringLiteral("vase");
        EXPECT_EQ(line->text(), name + QStringLiteral(": ") + why);
        EXPECT_TRUE(w.button(1)->toolTip().contains(why.toHtmlEscaped())) << w.button(1)->toolTip().toStdString();
        // Whole within the widget, below the grid, and the sections are laid
        // out again for the room it takes.
        EXPECT_TRUE(w.rect().contains(line->geometry())) << line->geometry().bottom();
        EXPECT_GE(line->height(), line->heightForWidth(line->width()));
        for (const int mid : {1, 2, 3})
            EXPECT_FALSE(w.button(mid)->geometry().intersects(line->geometry())) << mid;
        if (w.size() != before) {
            EXPECT_FALSE(updated.isEmpty());
        }

        // The service mended, the next pass gets the model and forgets it.
        failing = false;
        if (!c.pictureReply)
            w.store()->setWebBase(server.base());
        if (c.certificate)
            continue;
        w.onUpdateAll();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.store()->isBusy(); }, 30000));
        EXPECT_TRUE(w.problemLine()->isHidden());
        EXPECT_FALSE(w.button(1)->toolTip().contains(why.toHtmlEscaped()));
        EXPECT_EQ(w.store()->record(1)->status, ModelInfo::Complete);
        EXPECT_EQ(w.size(), before);
    }
}
