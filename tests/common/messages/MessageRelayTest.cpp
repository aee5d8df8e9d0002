// The program's handler and asker reach the plug-ins, which hold their own
// copy of MessageSink, by the relay's name and method names.

#include "common/messages/MessageRelay.h"
#include "common/messages/MessageSink.h"
#include "support/MessageRecorder.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QLibrary>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>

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
        shown << title + "|" + text + "|" + QString::number(width) + "x" + QString::number(height)
                     + "|" + iconPath;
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

// A library built as the plug-ins are, with its own copy of the sink, shows
// and asks through the program's handler and asker. A plain box it shows
// instead is closed at once, and noted.
TEST(MessageRelay, ALibraryWithItsOwnCopyReachesTheProgramsHandlerAndAsker)
{
    MessageRecorder recorder;
    QStringList asked;
    MessageSink::setAsker([&](const QString& title, const QString& text) {
        asked << title + "|" + text;
        return true;
    });
    QStringList plainBoxes;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            plainBoxes << box->text();
            box->reject();
        }
    });
    closer.start(10);

    QLibrary library(QStringLiteral(TARVO_RELAY_PLUGIN));
    ASSERT_TRUE(library.load()) << library.errorString().toStdString();
    auto speak = reinterpret_cast<bool (*)()>(library.resolve("tarvoRelayPluginSpeak"));
    ASSERT_TRUE(speak);
    EXPECT_TRUE(speak());
    MessageSink::setAsker({});

    EXPECT_TRUE(plainBoxes.isEmpty()) << plainBoxes.join('|').toStdString();
    ASSERT_EQ(recorder.shown.size(), 1);
    EXPECT_EQ(recorder.shown[0].title, "Save Mesh");
    EXPECT_EQ(recorder.shown[0].text, "Saved by a plug-in.");
    EXPECT_EQ(recorder.shown[0].icon, MessageSink::informationIcon());
    EXPECT_EQ(asked, QStringList {"New Project|Start anew?"});
}

// Another copy's relay is played by an object of the same name and methods.
// Without a handler or asker of its own, a copy shows and asks through
// another copy's relay; with its own, its own serve.
TEST(MessageRelay, ACopyWithoutAHandlerReachesAnotherCopysRelay)
{
    auto other = std::make_unique<OtherCopysRelay>();
    MessageSink::inform(QStringLiteral("Save Mesh"), QStringLiteral("Saved."));
    EXPECT_TRUE(MessageSink::ask(QStringLiteral("New Project"), QStringLiteral("Start anew?")));
    EXPECT_EQ(other->shown,
              QStringList {"Save Mesh|Saved.|300x150|" + MessageSink::informationIcon()});
    EXPECT_EQ(other->asked, QStringList {"New Project|Start anew?"});

    {
        MessageRecorder recorder;
        MessageSink::show(QStringLiteral("Save Mesh"), QStringLiteral("Failed."));
        EXPECT_EQ(recorder.lastText(), "Failed.");
    }
    EXPECT_EQ(other->shown.size(), 1);
}

#include "MessageRelayTest.moc"
