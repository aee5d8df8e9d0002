// The warehouse grid: layout, texts of sizes and progress, the menu during a
// pass, and which clicks open a model.

#include "support/ScriptedHttpServer.h"
#include "support/TestPaths.h"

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
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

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
    EXPECT_EQ(ModelsWidget::progressText("vase", Warehouse::Picture, 51200, 204800),
              QStringLiteral("vase.png\n50 KB/200 KB"));
    EXPECT_EQ(ModelsWidget::progressText("vase", Warehouse::Project, 0, 2048),
              QStringLiteral("vase.tvm\n0 KB/2 KB"));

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
