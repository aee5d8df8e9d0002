// The main window's title bar names the logged-in user by the nickname
// fetched from the real local web service, as the account dialog shows it,
// and keeps the name it was built with.

#include "ShellTestSupport.h"

#include "app/online/AccountInfoDialog.h"
#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/UserInfoApi.h"
#include "app/shell/MainWindow.h"
#include "app/shell/MainwindowTitleBar.h"
#include "app/shell/SceneSetup.h"
#include "app/view/ModelScene.h"
#include "tests/online/OnlineTestSupport.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WebServiceProcess.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <memory>

#ifdef TARVO_WEBSERVICE_EXE

using namespace ZEL;

namespace {

class AccountTitle : public ::testing::Test {
protected:
    // A user registered on service (a fresh one in dir) with nickname.
    void registerUser(std::unique_ptr<WebServiceProcess>& on, const QString& dir,
                      const QString& nickname)
    {
        on = std::make_unique<WebServiceProcess>(QStringLiteral(TARVO_WEBSERVICE_EXE), dir);
        ASSERT_GT(on->port(), 0);
        HttpApi http;
        const QString registered = http.postText(
            ServiceAddresses::join(on->base(), QStringLiteral("register")),
            FormBody(kName, kPassword)
                .add(QStringLiteral("password2"), kPassword)
                .add(QStringLiteral("nickname"), nickname)
                .bytes());
        ASSERT_TRUE(registered.contains(QStringLiteral("is ready"))) << registered.toStdString();
    }

    // A user registered with nickname, logged in through the login dialog as
    // the program does.
    void logIn(const QString& nickname)
    {
        const QString dir = TestPaths::freshDir(QStringLiteral("account_title"));
        registerUser(service, dir + QStringLiteral("/service"), nickname);
        if (::testing::Test::HasFatalFailure())
            return;

        startSignedOut();
        login = std::make_unique<LoginDlg>(nullptr, std::make_shared<MemoryPasswordStore>());
        UserInfoApi::instance()->setAddresses(ServiceAddresses::allAt(service->base()));
        login->findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText(kName);
        login->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(kPassword);
        login->findChild<QPushButton*>(QStringLiteral("LOGIN"))->click();
        ASSERT_EQ(login->userName(), kName);
    }

    void openWindow()
    {
        scene = std::make_unique<ModelScene>();
        setUpModelScene(scene.get());
        window = std::make_unique<MainWindow>(scene.get());
        scene->mainWindow = window.get();
    }

    void TearDown() override
    {
        window.reset();
        scene.reset();
        login.reset();
        service.reset();
    }

    QString userButtonText() const
    {
        const auto* bar = window->findChild<MainwindowTitleBar*>(QStringLiteral("mainTitleBar"));
        return bar ? bar->userButton()->text() : QString();
    }

    const QString kName = QStringLiteral("ada");
    const QString kPassword = QStringLiteral("pw & more");
    std::unique_ptr<WebServiceProcess> service;
    std::unique_ptr<LoginDlg> login;
    std::unique_ptr<ModelScene> scene;
    std::unique_ptr<MainWindow> window;
};

}  // namespace

TEST_F(AccountTitle, TheUserButtonShowsTheNicknameAsPlainText)
{
    const QString nickname = QStringLiteral("Ada <b>\u6D4B\u8BD5</b>");
    logIn(nickname);
    openWindow();
    EXPECT_EQ(userButtonText(), QStringLiteral("current login user") + nickname);
    const auto* bar = window->findChild<MainwindowTitleBar*>(QStringLiteral("mainTitleBar"));
    EXPECT_EQ(bar->userButton()->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);

    // The button opens the account dialog, which shows the same nickname,
    // and the bar stays on it.
    bar->userButton()->click();
    ASSERT_NE(AccountInfoDialog::instance(), nullptr);
    EXPECT_TRUE(AccountInfoDialog::instance()->isVisible());
    EXPECT_EQ(AccountInfoDialog::instance()->nickname(), nickname);
    EXPECT_EQ(userButtonText(), QStringLiteral("current login user") + nickname);
    AccountInfoDialog::instance()->hide();
}

TEST_F(AccountTitle, AUserWithoutANicknameIsNamedByTheServicesStandIn)
{
    // The service names a user registered without a nickname by the login
    // name.
    logIn(QString());
    openWindow();
    EXPECT_EQ(userButtonText(), QStringLiteral("current login user") + kName);
}

TEST_F(AccountTitle, TheUserButtonKeepsTheNameItWasBuiltWith)
{
    logIn(QStringLiteral("Ada"));
    ASSERT_FALSE(HasFatalFailure());
    openWindow();
    ASSERT_EQ(userButtonText(), QStringLiteral("current login userAda"));

    // The same account on another service, where it goes by another
    // nickname: the account dialog, opened from the bar and from the File
    // panel, fetches and shows the new one; the bar keeps its own.
    std::unique_ptr<WebServiceProcess> other;
    registerUser(other, TestPaths::freshDir(QStringLiteral("account_title_other")),
                 QStringLiteral("Bea"));
    ASSERT_FALSE(HasFatalFailure());
    UserInfoApi::instance()->setAddresses(ServiceAddresses::allAt(other->base()));
    auto* bar = window->findChild<MainwindowTitleBar*>(QStringLiteral("mainTitleBar"));
    ASSERT_NE(bar, nullptr);
    bar->userButton()->click();
    ASSERT_NE(AccountInfoDialog::instance(), nullptr);
    EXPECT_EQ(AccountInfoDialog::instance()->nickname(), QStringLiteral("Bea"));
    EXPECT_EQ(userButtonText(), QStringLiteral("current login userAda"));
    AccountInfoDialog::instance()->hide();

    QToolButton* userInfo = nullptr;
    for (auto* b : window->filePanelColumn()->findChildren<QToolButton*>()) {
        if (b->text() == QLatin1String("userInfo"))
            userInfo = b;
    }
    ASSERT_NE(userInfo, nullptr);
    userInfo->click();
    EXPECT_TRUE(AccountInfoDialog::instance()->isVisible());
    EXPECT_EQ(userButtonText(), QStringLiteral("current login userAda"));
    AccountInfoDialog::instance()->hide();
    window.reset();
}

#endif
