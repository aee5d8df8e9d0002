// The addresses the program opens in a browser, against the real local web
// service: each one is a page that says what it is for, and the model centre
// the program opens is the signed-in user's.

#include "OnlineTestSupport.h"
#include "support/BrowserStandIn.h"
#include "support/TestPaths.h"
#include "support/WebServiceProcess.h"

#include "app/online/FormBody.h"
#include "app/online/HttpApi.h"
#include "app/online/LinkWidget.h"
#include "app/online/ServiceAddresses.h"
#include "app/online/ServicePaths.h"

#include <QComboBox>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>

#ifdef TARVO_WEBSERVICE_EXE

using namespace ZEL;

namespace {

const QString kUser = QStringLiteral("pages-demo");
const QString kPassword = QStringLiteral("pages & pw");

// The service with a demo account.
std::unique_ptr<WebServiceProcess> startService(const QString& name)
{
    const QString dir = TestPaths::freshDir(name);
    return std::make_unique<WebServiceProcess>(
        QStringLiteral(TARVO_WEBSERVICE_EXE), dir + QStringLiteral("/service"),
        QStringList{QStringLiteral("--demo-user"), kUser, QStringLiteral("--demo-password"),
                    kPassword});
}

struct Page {
    int status = -1;
    QString contentType;
    QString title;
    QString body;
};

// A browser's GET of url, waiting up to 20 s.
Page fetch(const QUrl& url)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(QNetworkRequest(url));
    Page page;
    if (!QTest::qWaitFor([&] { return reply->isFinished(); }, 20000)) {
        reply->abort();
        delete reply;
        return page;
    }
    page.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    page.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    page.body = QString::fromUtf8(reply->readAll());
    page.title = QRegularExpression(QStringLiteral("<title>([^<]*)</title>"))
                     .match(page.body)
                     .captured(1);
    delete reply;
    return page;
}

}  // namespace

// Every page the program opens in a browser, as it builds the address, is a
// page of the service whose title says what it is for.
TEST(BrowserPages, TheServiceAnswersEveryPageTheProgramOpens)
{
    const auto service = startService(QStringLiteral("browser_pages"));
    ASSERT_GT(service->port(), 0);
    HttpApi http;
    const QString token =
        http.postJson(ServiceAddresses::join(service->base(), QLatin1String(ServicePaths::Token)),
                      FormBody(kUser, kPassword).bytes())
            .value(QStringLiteral("token"))
            .toString();
    ASSERT_FALSE(token.isEmpty());

    const struct {
        const char* path;
        const char* title;
    } purposes[] = {
        {ServicePaths::HomePage, "Tarvo web service"},
        {ServicePaths::HelpPage, "Tarvo help"},
        {ServicePaths::RegisterPage, "Register"},
        {ServicePaths::ModelsPage, "Model centre"},
    };
    for (const char* path : ServicePaths::BrowserPages) {
        QString title;
        for (const auto& p : purposes) {
            if (std::strcmp(p.path, path) == 0)
                title = QLatin1String(p.title);
        }
        EXPECT_FALSE(title.isEmpty()) << path << ": a page without a stated purpose";
        const bool takesToken = std::strcmp(path, ServicePaths::ModelsPage) == 0;
        const QUrl url = takesToken ? Design::LinkWidget::personalCentreUrl(service->base(), token)
                                    : QUrl(ServiceAddresses::join(service->base(),
                                                                  QLatin1String(path)));
        const Page page = fetch(url);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_TRUE(page.contentType.startsWith(QStringLiteral("text/html"))) << path;
        EXPECT_EQ(page.title, title) << path << "\n" << page.body.toStdString();
    }
}

// The model centre the designs list opens is the signed-in user's page;
// with no browser the user is told so, without the address, which carries
// the page token.
TEST(BrowserPages, TheModelCentreOpensForTheSignedInUserOrSaysWhyNot)
{
    const auto service = startService(QStringLiteral("centre_page"));
    ASSERT_GT(service->port(), 0);
    startSignedOut();
    LoginDlg login(nullptr, std::make_shared<MemoryPasswordStore>());
    login.accountClient()->setAddresses(ServiceAddresses::allAt(service->base()));
    login.findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText(kUser);
    login.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(kPassword);
    login.findChild<QPushButton*>(QStringLiteral("LOGIN"))->click();
    ASSERT_EQ(login.userName(), kUser);

    Design::LinkWidget designs(nullptr, nullptr, TestPaths::freshDir(QStringLiteral("designs")));
    QList<QUrl> opened;
    {
        const BrowserStandIn browser;
        designs.slot_enter_personal_center();
        opened = browser.urls;
    }
    ASSERT_EQ(opened.size(), 1);
    const Page page = fetch(opened.first());
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.title, QStringLiteral("Model centre"));
    EXPECT_TRUE(page.body.contains(QStringLiteral("(") + kUser + QStringLiteral(")")))
        << page.body.toStdString();

    MessageRecorder messages;
    {
        const BrowserStandIn noBrowser(BrowserStandIn::Missing);
        designs.slot_enter_personal_center();
    }
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_TRUE(messages.lastText().contains(QStringLiteral("No web browser")))
        << messages.lastText().toStdString();
    const QString token = opened.first().toString().section(QLatin1Char('/'), -1);
    ASSERT_FALSE(token.isEmpty());
    EXPECT_FALSE(messages.lastText().contains(token)) << messages.lastText().toStdString();
    EXPECT_FALSE(messages.lastText().contains(QStringLiteral("http")))
        << messages.lastText().toStdString();
}

#endif
