// Settings that cannot be written are never reported as saved: the
// settings dialogs stay open with what the user typed and say why. A
// support run, which only leaves its parameters for reading, goes ahead.

#include "PrintTabFixture.h"

#include "app/print/ConfigDialog.h"
#include "app/print/Setting.h"
#include "app/print/SettingRowWidget.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/print/Support.h"
#include "app/print/SupportGeneratorThread.h"
#include "tests/support/FullDiskWrite.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TestPaths.h"
#include "tests/support/WrittenFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>

namespace {

class SettingsSaveFailure : public ::testing::Test {
protected:
    void SetUp() override
    {
        Config::instance();
        Config::initSettings();
        dir = TestPaths::freshDir("settings");
    }
    void TearDown() override { delete Config::instance(); }

    QString dir;
};

// The first float row of a dialog: its editor takes a typed number.
SettingRowWidget* floatRow(ConfigDialog& dialog)
{
    for (SettingRowWidget* row : dialog.rows)
        if (row->setting->type == Setting::Float)
            return row;
    return nullptr;
}

QString editorText(const SettingRowWidget* row)
{
    return static_cast<const QLineEdit*>(row->editor)->text();
}

}  // namespace

TEST_F(SettingsSaveFailure, DialogStaysOpenWithTheTypedValuesAndSaysWhy)
{
    // Where the settings file cannot be written: its folder is gone, or a
    // folder has taken the file's name.
    const struct Blocker {
        const char* what;
        std::function<QString(const QString& base)> folderFor;
    } blockers[] = {
        {"missing folder", [](const QString& base) { return base + "/gone/"; }},
        {"folder in the file's place",
         [](const QString& base) {
             EXPECT_TRUE(QDir().mkpath(base + '/' + Config::settingsFileName()));
             return base + '/';
         }},
    };
    for (const char* level : {"machine", "basic", "support"}) {
        for (const Blocker& blocker : blockers) {
            SCOPED_TRACE(std::string(level) + ", " + blocker.what);
            const QString base = TestPaths::freshDir("blocked");
            ConfigDialog dialog(QString::fromLatin1(level));
            dialog.setWindowTitle(QStringLiteral("Settings %1").arg(level));
            dialog.gcodeDir = blocker.folderFor(base);
            const QString file = dialog.gcodeDir + Config::settingsFileName();
            SettingRowWidget* row = floatRow(dialog);
            ASSERT_NE(row, nullptr);
            const float before = row->setting->getFloat();
            const QString typed = QString::number(double(before) == 1.0 ? 2.0 : 1.0);
            static_cast<QLineEdit*>(row->editor)->setText(typed);
            dialog.show();
            QSignalSpy ok(&dialog, &ConfigDialog::okButtonClicked);
            MessageRecorder messages;

            dialog.okButton->click();

            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(ok.size(), 0);
            EXPECT_EQ(editorText(row), typed);
            EXPECT_FLOAT_EQ(row->setting->getFloat(), before);  // not taken unsaved
            EXPECT_FALSE(QFileInfo(file).isFile());
            ASSERT_EQ(messages.shown.size(), 1);
            EXPECT_EQ(messages.shown.at(0).title, dialog.windowTitle());
            const QString text = messages.lastText();
            EXPECT_TRUE(text.startsWith("The settings could not be saved to "
                                        + QDir::toNativeSeparators(file) + ":\n"))
                << text.toStdString();
            EXPECT_GT(text.section('\n', 1).trimmed().size(), 0) << "no reason given";

            // Cancel after the failure goes back to the saved values.
            dialog.cancelButton->click();
            EXPECT_EQ(editorText(row).toFloat(), before);

            // With somewhere to write, the same values are saved and taken.
            static_cast<QLineEdit*>(row->editor)->setText(typed);
            dialog.show();
            dialog.gcodeDir = dir + '/';
            dialog.okButton->click();
            EXPECT_FALSE(dialog.isVisible());
            EXPECT_EQ(ok.size(), 1);
            EXPECT_FLOAT_EQ(row->setting->getFloat(), typed.toFloat());
            EXPECT_TRUE(readTestFile(dir + '/' + Config::settingsFileName())
                            .contains(row->setting->key.toUtf8() + '=' + typed.toUtf8() + '\n'));
            EXPECT_EQ(messages.shown.size(), 1);
        }
    }
}

// The support run leaves its parameters in "configs.txt" beside its files,
// but nothing reads them back: the generator takes them from the settings
// store. A file that cannot be written holds up nothing; the run goes ahead
// with the settings as they are, says nothing in a box and notes it in the
// messages log, and a file that can be written is written whole.
TEST_F(SettingsSaveFailure, SupportRunGoesAheadWhenItsParametersCannotBeWritten)
{
    REQUIRE_DISPLAY();
    FakeModels models;
    models.selected = 1;
    models.floating = true;
    SideBarGCodeWidget tab(&models);
    const QString folder = ZEL::Support::scratchDir();
    const QString parameters = folder + "configs.txt";
    const QByteArray earlier("an earlier run's parameters\n");
    QSignalSpy ended(&tab, &SideBarGCodeWidget::supportEnded);
    MessageRecorder messages;

    const auto folderInTheFilesPlace = [&] { EXPECT_TRUE(QDir().mkpath(parameters)); };
    const auto earlierParameters = [&] {
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(FullDiskWrite::plant(parameters, earlier));
    };
    const std::function<bool()> supportButton = [&] { return tab.slotGenerateSupport(); };
    // OK of the support settings saves them and then starts a run.
    const std::function<bool()> supportSettingsOk = [&] {
        tab.supportConfigDialog->show();
        tab.supportConfigDialog->okButton->click();
        return tab.supportThread->isRunning() || ended.size() > 0;
    };
    const struct {
        const char* what;
        std::function<void()> block;
        bool diskFull;  // no file may grow until the models are written
        std::function<bool()> start;
    } cases[] = {
        {"folder in the file's place, support button", folderInTheFilesPlace, false, supportButton},
        {"folder in the file's place, support settings OK", folderInTheFilesPlace, false,
         supportSettingsOk},
        // The settings dialog would first fail to save its own file here.
        {"no room", earlierParameters, true, supportButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        messages.shown.clear();
        models.writes.clear();
        models.imported.clear();
        ended.clear();
        bool started = false;
        std::string logged;
        {
            LogCapture log("tarvo.messages.info=true");
            std::optional<ScopedFileSizeLimit> full;
            if (c.diskFull)
                ASSERT_TRUE(full.emplace(0).isApplied());
            // The disk has room again by the time the models are written.
            models.beforeWrite = [&] { full.reset(); };
            started = c.start();
            models.beforeWrite = nullptr;
            logged = log.text();
        }
        EXPECT_TRUE(started);
        EXPECT_TRUE(messages.shown.isEmpty()) << messages.lastText().toStdString();
        EXPECT_NE(logged.find(parameters.toStdString()), std::string::npos) << logged;
        EXPECT_EQ(models.writes.size(), 1);
        if (c.diskFull)
            EXPECT_TRUE(FullDiskWrite::holds(parameters, earlier));  // the earlier file stays
        ASSERT_TRUE(ended.size() > 0 || ended.wait(30000));
        EXPECT_TRUE(ended.at(0).at(0).toBool());
        ASSERT_EQ(models.imported.size(), 1);
        EXPECT_TRUE(models.imported.at(0).endsWith("/support/s.stl"));

        QFile::remove(QDir::cleanPath(folder));
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }

    // Once the file can be written it holds the values the run was given.
    Config::getSetting("opt_len")->setFloat(12.25f);
    ended.clear();
    ASSERT_TRUE(tab.slotGenerateSupport());
    EXPECT_TRUE(readTestFile(parameters).contains("12.250000\n"));
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());
}
