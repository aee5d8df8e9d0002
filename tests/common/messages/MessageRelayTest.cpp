// The program's handler and asker reach the plug-ins, which hold their own
// copy of MessageSink, by the relay's name and method names. A copy is
// played here by an object of the same name and methods under the
// application.

#include "common/messages/MessageRelay.h"
#include "common/messages/MessageSink.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>

#include <memory>

using namespace ZEL;

namespace {

// What another copy's relay looks like from here: found by its name, called
// by its methods' names.
class OtherCopysRelay : public QObject {
    Q_OBJECT

public:
    OtherCopysRelay() : QObject(QCoreApplication::instance())
    {
        setObjectName(QLatin1String(MessageRelay::objectNameOfRelay));
    }

    Q_INVOKABLE void show(const QString& title, const QString& text, int width, int height,
                          const QString& iconPath)
    {
        shown << title + "|" + text + "|" + QString::number(width) + "x"
                     + QString::number(height) + "|" + iconPath;
    }
    Q_INVOKABLE bool ask(const QString& title, const QString& text)
    {
        asked << title + "|" + text;
        return true;
    }

    QStringList shown;
    QStringList asked;
};

}  // namespace

// Given a handler and an asker, this copy serves other copies through its
// relay under the application.
TEST(MessageRelay, CarriesMessagesAndQuestionsToTheHandlerAndAsker)
{
    MessageRecorder recorder;
    QStringList asked;
    MessageSink::setAsker([&](const QString& title, const QString& text) {
        asked << title + "|" + text;
        return false;
    });
    QObject* relay = QCoreApplication::instance()->findChild<QObject*>(
        QLatin1String(MessageRelay::objectNameOfRelay), Qt::FindDirectChildrenOnly);
    ASSERT_TRUE(relay);
    ASSERT_TRUE(QMetaObject::invokeMethod(relay, "show", Qt::DirectConnection,
                                          Q_ARG(QString, "Save Mesh"), Q_ARG(QString, "Saved."),
                                          Q_ARG(int, 300), Q_ARG(int, 150),
                                          Q_ARG(QString, MessageSink::informationIcon())));
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].title, "Save Mesh");
    EXPECT_EQ(recorder.shown[0].text, "Saved.");
    EXPECT_EQ(recorder.shown[0].icon, MessageSink::informationIcon());
    bool yes = true;
    ASSERT_TRUE(QMetaObject::invokeMethod(relay, "ask", Qt::DirectConnection,
                                          Q_RETURN_ARG(bool, yes), Q_ARG(QString, "Save"),
                                          Q_ARG(QString, "Replace?")));
    EXPECT_FALSE(yes);
    EXPECT_EQ(asked, QStringList{"Save|Replace?"});
    MessageSink::setAsker({});
}

// Without a handler or asker of its own, a copy shows and asks through
// another copy's relay; with its own, its own serve.
TEST(MessageRelay, ACopyWithoutAHandlerReachesAnotherCopysRelay)
{
    auto other = std::make_unique<OtherCopysRelay>();
    MessageSink::inform(QStringLiteral("Save Mesh"), QStringLiteral("Saved."));
    EXPECT_TRUE(MessageSink::ask(QStringLiteral("New Project"), QStringLiteral("Start anew?")));
    EXPECT_EQ(other->shown,
              QStringList{"Save Mesh|Saved.|300x150|" + MessageSink::informationIcon()});
    EXPECT_EQ(other->asked, QStringList{"New Project|Start anew?"});

    {
        MessageRecorder recorder;
        MessageSink::show(QStringLiteral("Save Mesh"), QStringLiteral("Failed."));
        EXPECT_EQ(recorder.lastText(), "Failed.");
    }
    EXPECT_EQ(other->shown.size(), 1);
}

#include "MessageRelayTest.moc"
