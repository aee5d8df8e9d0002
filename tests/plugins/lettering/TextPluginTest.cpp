// The plug-in library as the host loads it: its description, create and
// edit runs with the dialog driven from a timer.

#include "common/plugin/ModelingPluginInterface.h"

#include "LetteringTestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPluginLoader>
#include <QTextEdit>
#include <QTimer>

#include <functional>

namespace {

// Loads the plug-in once from the application folder and keeps the instance for later tests; each
// call still records a failure if the instance could not be cast to the interface.
ZEL::ModelingPluginInterface* plugin()
{
    static QPluginLoader loader(QStringLiteral(TARVO_APP_DIR "/plugins/5_lettering_plugin"));
    static ZEL::ModelingPluginInterface* instance =
        qobject_cast<ZEL::ModelingPluginInterface*>(loader.instance());
    EXPECT_NE(instance, nullptr) << loader.errorString().toStdString();
    return instance;
}

// Runs act on the first modal dialog that opens; records whether one did.
struct WhenModal {
    // Set once a modal widget has been found.
    bool seen = false;
    QTimer timer;
    // Must be made before the blocking call. The timer checks every 20 ms from inside that call's
    // modal event loop, stops at the first modal widget and hands it to act. A dialog that never
    // opens leaves seen false.
    explicit WhenModal(std::function<void(QWidget*)> act)
    {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this, act] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            seen = true;
            timer.stop();
            act(modal);
        });
        timer.start();
    }
};

// A null text leaves the dialog's text field as it is. The slot is invoked by name on the dialog,
// so it must be one that the dialog's meta-object knows.
void typeAndPress(QWidget* dialog, const QString& text, const char* slot)
{
    if (auto* field = dialog->findChild<QTextEdit*>(QStringLiteral("textField")); field && !text.isNull())
        field->setPlainText(text);
    QMetaObject::invokeMethod(dialog, slot);
}

}  // namespace

TEST(TextPlugin, DescribesItself)
{
    auto* p = plugin();
    ASSERT_NE(p, nullptr);
    p->retranslate();
    const ZEL::PluginDescriptor d = p->pluginInfo();
    EXPECT_EQ(d.author, QStringLiteral("TARVO"));
    EXPECT_EQ(d.displayName, QStringLiteral("Text"));
    EXPECT_EQ(d.key, QStringLiteral("Text"));
    // The host sees category 2, id 5 and flag 0; id 5 is also what createModel writes as pluginId.
    EXPECT_EQ(d.category, 2);
    EXPECT_EQ(d.id, 5);
    EXPECT_EQ(p->pluginFlag(), 0);
    EXPECT_EQ(p->modelColor(), QColor(255, 125, 80, 255));
}

TEST(TextPlugin, CreateCancelAndOk)
{
    LetteringTest::InAppFolder appFolder;
    auto* p = plugin();
    ASSERT_NE(p, nullptr);

    auto info = std::make_shared<ZEL::ModelPluginInfo>();
    {
        // Cancel is pressed without typing anything.
        WhenModal cancel([](QWidget* d) { typeAndPress(d, QString(), "slotCancelButtonPressed"); });
        auto mesh = p->createModel(info);
        EXPECT_TRUE(cancel.seen);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->n_vertices(), 0u);
        // A cancelled create returns an empty mesh, leaves pluginId at -1 and writes no
        // parameters.
        EXPECT_EQ(info->pluginId, -1);
        EXPECT_TRUE(info->parameters.isEmpty());
    }
    {
        WhenModal ok([](QWidget* d) { typeAndPress(d, QStringLiteral("I"), "slotOkButtonPressed"); });
        auto mesh = p->createModel(info);
        ASSERT_TRUE(mesh);
        EXPECT_GT(mesh->n_faces(), 0u);
        EXPECT_EQ(info->pluginId, 5);
        // OK stores the eleven-string list with the text as its first entry, and modelSize is the
        // mesh's largest extent.
        ASSERT_EQ(info->parameters.size(), 11);
        EXPECT_EQ(info->parameters.at(0), QStringLiteral("I"));
        EXPECT_NEAR(p->modelSize(), LetteringTest::boxOf(*mesh).largest(), 1e-9);
    }
    {
        // A blank text: the list is written, no mesh.
        auto blank = std::make_shared<ZEL::ModelPluginInfo>();
        WhenModal ok([](QWidget* d) { typeAndPress(d, QStringLiteral("  "), "slotOkButtonPressed"); });
        auto mesh = p->createModel(blank);
        EXPECT_EQ(mesh->n_faces(), 0u);
        EXPECT_EQ(blank->pluginId, 5);
        EXPECT_EQ(blank->parameters.size(), 11);
        // Two spaces are stored as an empty text.
        EXPECT_TRUE(blank->parameters.at(0).isEmpty());
    }
}

TEST(TextPlugin, EditRebuildsInPlaceOnlyWithANewMesh)
{
    LetteringTest::InAppFolder appFolder;
    auto* p = plugin();
    ASSERT_NE(p, nullptr);
    auto info = std::make_shared<ZEL::ModelPluginInfo>();
    std::shared_ptr<ZEL::OMesh> mesh;
    {
        WhenModal ok([](QWidget* d) { typeAndPress(d, QStringLiteral("I"), "slotOkButtonPressed"); });
        mesh = p->createModel(info);
    }
    // The raw pointer shows later whether the edit rebuilt the same object or replaced it.
    ZEL::OMesh* object = mesh.get();
    const QStringList stored = info->parameters;
    const size_t faces = mesh->n_faces();

    // OK with the text cleared: nothing changes.
    {
        WhenModal ok([](QWidget* d) { typeAndPress(d, QStringLiteral(""), "slotOkButtonPressed"); });
        p->editModel(mesh, info);
        EXPECT_TRUE(ok.seen);
    }
    EXPECT_EQ(info->parameters, stored);
    EXPECT_EQ(mesh->n_faces(), faces);

    // OK with another text: same object, new content, centred, new list.
    {
        WhenModal ok([](QWidget* d) { typeAndPress(d, QStringLiteral("O"), "slotOkButtonPressed"); });
        p->editModel(mesh, info);
    }
    // The object is the same, so any other holder of the shared pointer sees the new text.
    EXPECT_EQ(mesh.get(), object);
    EXPECT_NE(mesh->n_faces(), faces);
    EXPECT_EQ(info->parameters.at(0), QStringLiteral("O"));
    EXPECT_EQ(info->parameters.size(), 11);
    const auto box = LetteringTest::boxOf(*mesh);
    // The rebuilt mesh is centred, and modelSize follows its largest extent.
    EXPECT_NEAR(box.centre().length(), 0.0, 1e-6);
    EXPECT_NEAR(p->modelSize(), box.largest(), 1e-6);

    // Cancel: "Error" on standard output; mesh and list stay as they were.
    const QStringList edited = info->parameters;
    const size_t editedFaces = mesh->n_faces();
    {
        WhenModal cancel(
            [](QWidget* d) { typeAndPress(d, QStringLiteral("X"), "slotCancelButtonPressed"); });
        testing::internal::CaptureStdout();
        p->editModel(mesh, info);
        // A cancelled edit prints exactly one line, "Error".
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error\n");
        EXPECT_TRUE(cancel.seen);
    }
    EXPECT_EQ(info->parameters, edited);
    EXPECT_EQ(mesh->n_faces(), editedFaces);
}

TEST(TextPlugin, EditOfAnotherPluginOrAnUnreadableListChangesNothing)
{
    auto* p = plugin();
    ASSERT_NE(p, nullptr);
    auto mesh = std::make_shared<ZEL::OMesh>();
    mesh->add_vertex(ZEL::Vec3(1, 2, 3));

    auto other = std::make_shared<ZEL::ModelPluginInfo>();
    other->pluginId = 7;
    other->parameters = QStringList{"1", "2"};
    {
        // Closes any dialog that would open, so the test cannot hang; seen staying false shows
        // that none did.
        WhenModal none([](QWidget* d) { d->close(); });
        p->editModel(mesh, other);
        EXPECT_FALSE(none.seen);
    }
    EXPECT_EQ(other->parameters, (QStringList{"1", "2"}));

    auto shortList = std::make_shared<ZEL::ModelPluginInfo>();
    // The plug-in id is right but the list has only three of its eleven strings, so it is refused:
    // one message box appears and no dialog follows.
    shortList->pluginId = 5;
    shortList->parameters = QStringList{"A", "Sans", "0"};
    {
        // The only window is the message; no dialog opens after it.
        int modals = 0;
        WhenModal message([&modals](QWidget* d) {
            ++modals;
            EXPECT_NE(qobject_cast<QMessageBox*>(d), nullptr);
            if (auto* box = qobject_cast<QMessageBox*>(d))
                box->accept();
        });
        p->editModel(mesh, shortList);
        EXPECT_TRUE(message.seen);
        EXPECT_EQ(modals, 1);
    }
    // The refused list and the one-vertex mesh are left as they were.
    EXPECT_EQ(shortList->parameters.size(), 3);
    EXPECT_EQ(mesh->n_vertices(), 1u);
}
