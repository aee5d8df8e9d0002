// A page whose address carries a secret, opened where no web browser can be
// found: the secret reaches neither the terminal, nor a log, nor a message.

#include "OnlineTestSupport.h"
#include "support/ScriptedHttpServer.h"
#include "support/TerminalCapture.h"
#include "support/TestPaths.h"

#include "app/online/BrowserPage.h"
#include "app/online/LinkWidget.h"
#include "app/online/ServiceAddresses.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

using namespace ZEL;

namespace {

// While it lives, no web browser can be found: the search path holds an
// empty folder and no browser is named in the environment.
class NoBrowserOnThisMachine {
public:
    NoBrowserOnThisMachine()
    {
        for (const char* name : kNames)
            saved.append(qgetenv(name));
        qputenv("PATH", QFile::encodeName(TestPaths::freshDir(QStringLiteral("no_browser"))));
        qunsetenv("BROWSER");
        qunsetenv("DEFAULT_BROWSER");
    }
    ~NoBrowserOnThisMachine()
    {
        for (int i = 0; i < 3; ++i) {
            if (saved.at(i).isNull())
                qunsetenv(kNames[i]);
            else
                qputenv(kNames[i], saved.at(i));
        }
    }

private:
    static constexpr const char* kNames[3] = {"PATH", "BROWSER", "DEFAULT_BROWSER"};
    QList<QByteArray> saved;
};

const QByteArray kToken = "s3cr3tT0k3nZq";

}  // namespace

TEST(BrowserPageSecret, QtsNoBrowserWarningWithholdsTheAddress)
{
    const QUrl page(QStringLiteral("http://127.0.0.1:9/index.php?s=/Home/Ucenter/models/token/")
                    + QString::fromLatin1(kToken));
    MessageRecorder messages;
    const NoBrowserOnThisMachine noBrowser;
    QString written;
    bool opened = false;
    {
        const TerminalCapture terminal;
        opened = BrowserPage::open(page, QStringLiteral("TARVO"), QStringLiteral("No browser."),
                                   BrowserPage::Address::Withheld);
        written = terminal.text();
    }
    if (opened)
        GTEST_SKIP() << "a web browser was found all the same";
    // Qt did say that it found no browser, only without the address.
    EXPECT_TRUE(written.contains(QStringLiteral("<address withheld>"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QString::fromLatin1(kToken))) << written.toStdString();
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_FALSE(messages.lastText().contains(QString::fromLatin1(kToken)));

    // A page without a secret is named as before.
    const QUrl open(QStringLiteral("http://127.0.0.1:9/register"));
    {
        const TerminalCapture terminal;
        BrowserPage::open(open, QStringLiteral("TARVO"), QStringLiteral("No browser."));
        written = terminal.text();
    }
    EXPECT_TRUE(written.contains(open.toString())) << written.toStdString();
}

// The model centre opened by a signed-in user where there is no browser:
// the token the service gave is nowhere on the terminal, the debug lines of
// the online code included, nor in the message.
TEST(BrowserPageSecret, TheModelCentreWithoutABrowserKeepsItsToken)
{
    startSignedOut();
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest& r) {
        if (r.target.contains("getToken"))
            return ScriptedReply::text(R"({"status":"1","token":")" + kToken + R"("})");
        return ScriptedReply::text("1 42");
    });
    MessageRecorder messages;
    LoginDlg login(nullptr, std::make_shared<MemoryPasswordStore>());
    login.accountClient()->setAddresses(ServiceAddresses::allAt(server.base()));
    login.findChild<QComboBox*>(QStringLiteral("nameBox"))->setEditText("centre-demo");
    login.findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText("centre-pw");
    login.findChild<QPushButton*>(QStringLiteral("LOGIN"))->click();
    ASSERT_EQ(login.userId, 42);

    Design::LinkWidget designs(nullptr, nullptr, TestPaths::freshDir(QStringLiteral("designs")));
    const NoBrowserOnThisMachine noBrowser;
    QString written;
    {
        const TerminalCapture terminal;
        QLoggingCategory::setFilterRules(QStringLiteral("tarvo.online.debug=true"));
        designs.slot_enter_personal_center();
        QLoggingCategory::setFilterRules(QString());
        written = terminal.text();
    }
    ASSERT_EQ(server.requests().size(), 2);  // the sign-in and the token
    if (messages.shown.isEmpty())
        GTEST_SKIP() << "a web browser was found all the same";
    ASSERT_EQ(messages.shown.size(), 1);  // no browser: the user is told
    EXPECT_FALSE(messages.lastText().contains(QString::fromLatin1(kToken)));
    EXPECT_TRUE(written.contains(QStringLiteral("<address withheld>"))) << written.toStdString();
    EXPECT_FALSE(written.contains(QString::fromLatin1(kToken))) << written.toStdString();
    startSignedOut();
}

namespace {

// What is written to the standard output (file descriptor 1) while it
// lives; restores the stream when it goes.
class StandardOutputCapture {
public:
    StandardOutputCapture()
    {
        if (file.open()) {
            std::fflush(stdout);
            saved = ::dup(1);
            if (saved >= 0)
                ::dup2(file.handle(), 1);
        }
    }
    ~StandardOutputCapture()
    {
        std::fflush(stdout);
        if (saved >= 0) {
            ::dup2(saved, 1);
            ::close(saved);
        }
    }
    StandardOutputCapture(const StandardOutputCapture&) = delete;
    StandardOutputCapture& operator=(const StandardOutputCapture&) = delete;

    QString text() const
    {
        std::fflush(stdout);
        QFile written(file.fileName());
        return written.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(written.readAll())
                                                 : QString();
    }

private:
    QTemporaryFile file;
    int saved = -1;
};

// Opens a page whose address holds kToken where the only opener is one that
// says which address it failed to open, on the stream redirect leads to
// (">&2" the error stream, as xdg-open does when no browser is set up; ""
// the standard output), waits until it has, and ends the process: 0 when
// none of it reached the terminal, 1 when the token did, 2 when the opener
// was not run.
[[noreturn]] void openWithATalkativeOpener(const QByteArray& redirect)
{
    const QString dir = TestPaths::freshDir(QStringLiteral("talkative_opener"));
    const QString done = dir + QStringLiteral("/done");
    QFile opener(dir + QStringLiteral("/xdg-open"));
    if (!opener.open(QIODevice::WriteOnly))
        std::exit(2);
    opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" " + redirect
                 + "\n: > \"" + QFile::encodeName(done) + "\"\n");
    opener.close();
    opener.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner
                          | QFileDevice::ExeOwner);
    qputenv("PATH", QFile::encodeName(dir));
    qunsetenv("BROWSER");
    qunsetenv("DEFAULT_BROWSER");

    const QUrl page(QStringLiteral("http://127.0.0.1:9/index.php?s=/Home/Ucenter/models/token/")
                    + QString::fromLatin1(kToken));
    QString written;
    {
        const StandardOutputCapture output;
        const TerminalCapture terminal;
        BrowserPage::open(page, QStringLiteral("TARVO"), QStringLiteral("No browser."),
                          BrowserPage::Address::Withheld);
        if (!QTest::qWaitFor([&] { return QFileInfo::exists(done); }, 20000))
            std::exit(2);
        written = terminal.text() + output.text();
    }
    std::exit(written.contains(QString::fromLatin1(kToken)) ? 1 : 0);
}

}  // namespace

// Whatever an opener or a browser the program starts for such a page writes
// to the standard output or error stream goes nowhere. Each run in a
// process of its own: Qt keeps the opener it found for the rest of the
// process.
// The process runs on the X display, whose platform starts the system's
// opener (the offscreen one of the other tests opens nothing).
TEST(BrowserPageSecretDeathTest, WhatTheOpenerSaysReachesNoTerminal)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "no X display";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    for (const QByteArray redirect : {QByteArray(">&2"), QByteArray()})
        EXPECT_EXIT(openWithATalkativeOpener(redirect), ::testing::ExitedWithCode(0), "")
            << "opener's output: " << (redirect.isEmpty() ? ">&1" : redirect.constData());
    qputenv("QT_QPA_PLATFORM", platform);
}
