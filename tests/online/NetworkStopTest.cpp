// Every window that waits on the service can be stopped by its user: a
// service that accepts the connection and never answers keeps the window
// waiting only until the user stops it, and the window works afterwards.

#include "OnlineTestSupport.h"
#include "support/ScriptedHttpServer.h"
#include "support/BrowserStandIn.h"
#include "support/TestPaths.h"

#include "app/online/AccountInfoDialog.h"
#include "app/online/FeedbackDialog.h"
#include "app/online/HttpApi.h"
#include "app/online/LinkWidget.h"
#include "app/online/ModelsWidget.h"
#include "app/online/NetworkWait.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/Warehouse.h"
#include "app/online/WarehouseRoot.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <functional>

using namespace ZEL;

namespace {

// Long enough that only a stop can end a wait within a test.
constexpr int kSilenceMs = 10 * 60 * 1000;

ScriptedReply silent()
{
    ScriptedReply r;
    r.stall = true;
    return r;
}

// A user signed in at a scripted service, whose later requests the test
// answers (or leaves unanswered).
struct SignedIn : ::testing::Test {
    ScriptedHttpServer server;
    MessageRecorder messages;
    std::unique_ptr<LoginDlg> login;

    void SetUp() override
    {
        startSignedOut();
        login = std::make_unique<LoginDlg>(nullptr, std::make_shared<MemoryPasswordStore>());
        login->accountClient()->setAddresses(ServiceAddresses::allAt(server.base()));
        server.setHandler([](const RecordedRequest&) { return ScriptedReply::text("1 42"); });
        login->findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText("stop-demo");
        login->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText("stop-pw");
        login->findChild<QPushButton*>(QStringLiteral("LOGIN"))->click();
        ASSERT_EQ(login->userId, 42);
        login->accountClient()->httpClient()->setSilenceLimit(kSilenceMs);
        server.clearRequests();
    }
    void TearDown() override { startSignedOut(); }

    // Leaves every request unanswered; when one arrives, the user acts.
    QMetaObject::Connection silentUntil(std::function<void()> act)
    {
        server.setHandler([](const RecordedRequest&) { return silent(); });
        return QObject::connect(&server, &ScriptedHttpServer::requestReceived,
                                [act] { act(); });
    }
};

}  // namespace

// The account dialog shows itself before it asks the service; "CLOSE",
// "ok" and Escape stop the wait, keep what it showed and ask nothing more.
TEST_F(SignedIn, TheAccountDialogStopsItsRefresh)
{
    server.setHandler([](const RecordedRequest& r) {
        if (r.target.contains("vykUserInfo"))
            return ScriptedReply::text(R"({"nickname":"Nick","points":"7"})");
        return ScriptedReply::text(R"({"status":"1","lists":[]})");
    });
    AccountInfoDialog dialog(nullptr, login->accountClient());
    ASSERT_EQ(dialog.nickname(), QStringLiteral("Nick"));
    for (const char* how : {"CLOSE", "OK", "Escape"}) {
        server.clearRequests();
        bool shownWhileWaiting = false;
        const auto stopper = silentUntil([&] {
            shownWhileWaiting = dialog.isVisible();
            if (QByteArray(how) == "Escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.findChild<QPushButton*>(QLatin1String(how))->click();
        });
        dialog.slotShowAndUpdate();
        QObject::disconnect(stopper);
        EXPECT_TRUE(shownWhileWaiting) << how;
        EXPECT_EQ(login->accountClient()->httpClient()->failure(), HttpApi::Failure::Stopped)
            << how;
        EXPECT_FALSE(dialog.isVisible()) << how;
        EXPECT_EQ(dialog.nickname(), QStringLiteral("Nick")) << how;
        EXPECT_EQ(server.requests().size(), 1) << how;  // nothing more asked
    }
    server.setHandler([](const RecordedRequest& r) {
        if (r.target.contains("vykUserInfo"))
            return ScriptedReply::text(R"({"nickname":"Nick2","points":"9"})");
        return ScriptedReply::text(R"({"status":"1","lists":[]})");
    });
    dialog.slotShowAndUpdate();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.nickname(), QStringLiteral("Nick2"));
    EXPECT_TRUE(messages.shown.isEmpty());
}

// "cancel" and Escape stop a feedback that waits and keep the dialog open
// with everything typed; closing the dialog stops it too.
TEST_F(SignedIn, TheFeedbackDialogStopsASendingKeepingWhatWasTyped)
{
    FeedbackDialog dialog(nullptr, login->accountClient());
    dialog.show();
    auto* title = dialog.findChildren<QLineEdit*>(QStringLiteral("AddEditor")).value(0);
    auto* contact = dialog.findChild<QLineEdit*>(QStringLiteral("EmailEditor"));
    ASSERT_TRUE(title && contact);
    for (const char* how : {"CANCEL", "Escape", "CLOSE"}) {
        dialog.show();
        server.clearRequests();
        title->setText(QStringLiteral("It hangs"));
        contact->setText(QStringLiteral("me@example.org"));
        bool sendingWhileWaiting = false;
        const auto stopper = silentUntil([&] {
            sendingWhileWaiting = dialog.isSending();
            if (QByteArray(how) == "Escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.findChild<QPushButton*>(QLatin1String(how))->click();
        });
        dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
        QObject::disconnect(stopper);
        EXPECT_TRUE(sendingWhileWaiting) << how;
        EXPECT_FALSE(dialog.isSending()) << how;
        EXPECT_EQ(login->accountClient()->httpClient()->failure(), HttpApi::Failure::Stopped)
            << how;
        EXPECT_TRUE(messages.shown.isEmpty()) << how;
        EXPECT_EQ(title->text(), QStringLiteral("It hangs")) << how;
        EXPECT_EQ(contact->text(), QStringLiteral("me@example.org")) << how;
        EXPECT_EQ(dialog.isVisible(), QByteArray(how) != "CLOSE") << how;
        EXPECT_EQ(server.requests().size(), 1) << how;
    }
    dialog.show();
    server.setHandler([](const RecordedRequest&) {
        return ScriptedReply::text(R"({"status":"1"})");
    });
    dialog.findChild<QPushButton*>(QStringLiteral("OK"))->click();
    EXPECT_TRUE(messages.shown.isEmpty());  // sent
    EXPECT_EQ(login->accountClient()->httpClient()->failure(), HttpApi::Failure::None);
    EXPECT_TRUE(server.requests().last().body.contains("It+hangs")
                || server.requests().last().body.contains("It%20hangs"))
        << server.requests().last().body.constData();
}

// The model centre's token request shows a small window after a moment;
// its "Stop" ends the wait and nothing is opened. The next try opens the
// page.
TEST_F(SignedIn, TheModelCentreCanBeStoppedWhileItsTokenIsAskedFor)
{
    Design::LinkWidget designs(nullptr, nullptr, TestPaths::freshDir(QStringLiteral("designs")));
    const BrowserStandIn browser;
    bool windowMade = false;
    const auto stopper = silentUntil([&] {
        auto* wait = designs.findChild<NetworkWait*>();
        windowMade = wait != nullptr;
        if (wait)
            wait->stopButton()->click();
    });
    designs.slot_enter_personal_center();
    QObject::disconnect(stopper);
    EXPECT_TRUE(windowMade);
    EXPECT_TRUE(browser.urls.isEmpty());
    EXPECT_TRUE(messages.shown.isEmpty());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_FALSE(designs.findChild<NetworkWait*>());  // gone with its wait

    server.setHandler([](const RecordedRequest&) {
        return ScriptedReply::text(R"({"token":"t0k3n"})");
    });
    designs.slot_enter_personal_center();
    ASSERT_EQ(browser.urls.size(), 1);
    EXPECT_TRUE(browser.urls.first().toString().endsWith(QStringLiteral("/t0k3n")));
}

// "Stop" in the warehouse menu ends a list update that waits; no pass of
// downloads follows it, and the next update goes through.
TEST_F(SignedIn, TheWarehouseMenuStopsAWaitingList)
{
    setWarehouseRoot(TestPaths::freshDir(QStringLiteral("stop_grid")) + "/");
    const QString folder = warehouseRoot() + "demo/MyUploads/";
    QDir().mkpath(folder);
    Warehouse::ModelInfo record;
    record.mid = 3;
    record.name = QStringLiteral("three");
    record.write(folder + "three.json");

    Warehouse::ModelsWidget grid(QStringLiteral("demo"), QStringLiteral("pw"), 1);
    grid.store()->setWebBase(server.base());
    grid.store()->httpClient()->setSilenceLimit(kSilenceMs);
    bool onlyStopOffered = false;
    const auto stopper = silentUntil([&] {
        grid.onShowMenu(QPoint(0, 0), -1);
        onlyStopOffered = grid.action(Warehouse::ModelsWidget::Stop)->isVisible()
                          && !grid.action(Warehouse::ModelsWidget::UpdateList)->isVisible();
        grid.action(Warehouse::ModelsWidget::Stop)->trigger();
        grid.contextMenu()->hide();
    });
    grid.onUpdateList();
    QObject::disconnect(stopper);
    EXPECT_TRUE(onlyStopOffered);
    EXPECT_EQ(grid.store()->httpClient()->failure(), HttpApi::Failure::Stopped);
    EXPECT_FALSE(grid.store()->isBusy());
    EXPECT_EQ(server.requests().size(), 1);  // no pass asked for model 3
    EXPECT_TRUE(grid.button(3));

    server.setHandler([](const RecordedRequest& r) {
        if (r.target.contains("get_model_list"))
            return ScriptedReply::text(R"({"status":"1","lists":[{"id":"3","name":"three"}]})");
        return ScriptedReply::text(R"({"status":"0"})");
    });
    grid.onUpdateList();
    EXPECT_EQ(server.requests().size(), 3);  // the list, then model 3's information
    EXPECT_FALSE(grid.store()->isBusy());
    setWarehouseRoot(QString());
}
