// Settings that cannot be written are never reported as saved: the
// settings dialogs stay open with what the user typed and say why, and a
// support run does not start with parameters it could not write, and says
// why.

#include "PrintTabFixture.h"

#include "app/print/ConfigDialog.h"
#include "app/print/Setting.h"
#include "app/print/SettingRowWidget.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/print/Support.h"
#include "app/print/SupportGeneratorThread.h"
#include "tests/support/FullDiskWrite.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TestPaths.h"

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

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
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
            EXPECT_TRUE(readAll(dir + '/' + Config::settingsFileName())
                            .contains(row->setting->key.toUtf8() + '=' + typed.toUtf8() + '\n'));
            EXPECT_EQ(messages.shown.size(), 1);
        }
    }
}

// The support run writes its parameters before anything else; when that
// fails it says why in a box of its own (no slice was asked for) and
// neither writes the models nor starts.
TEST_F(SettingsSaveFailure, SupportRunStopsWhenItsParametersCannotBeWritten)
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
    const auto fileInTheFoldersPlace = [&] {
        EXPECT_TRUE(QDir(folder).removeRecursively());
        EXPECT_TRUE(FullDiskWrite::plant(QDir::cleanPath(folder), "a file"));
    };
    const auto earlierParameters = [&] {
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_TRUE(FullDiskWrite::plant(parameters, earlier));
    };
    const std::function<bool()> supportButton = [&] { return tab.slotGenerateSupport(); };
    // OK of the support settings saves them and then starts a run.
    const std::function<bool()> supportSettingsOk = [&] {
        tab.supportConfigDialog->show();
        tab.supportConfigDialog->okButton->click();
        return tab.supportThread->isRunning();
    };
    const struct {
        const char* what;
        std::function<void()> block;
        bool diskFull;  // no file may grow while the run starts
        std::function<bool()> start;
        QString reason;  // what the message names after the path
    } cases[] = {
        {"folder in the file's place, support button", folderInTheFilesPlace, false, supportButton,
         "directory"},
        {"folder in the file's place, support settings OK", folderInTheFilesPlace, false,
         supportSettingsOk, "directory"},
        {"file in the folder's place", fileInTheFoldersPlace, false, supportButton,
         QString::fromLocal8Bit(std::strerror(ENOTDIR))},
        // The settings dialog would first fail to save its own file here.
        {"no room", earlierParameters, true, supportButton,
         QString::fromLocal8Bit(std::strerror(EFBIG))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.block();
        messages.shown.clear();
        bool started = true;
        {
            std::optional<ScopedFileSizeLimit> full;
            if (c.diskFull)
                ASSERT_TRUE(full.emplace(0).isApplied());
            started = c.start();
        }
        EXPECT_FALSE(started);
        ASSERT_EQ(messages.shown.size(), 1);
        EXPECT_EQ(messages.shown.at(0).title, "Support");
        const QString text = messages.lastText();
        const QString head = "The support settings could not be written to "
                             + QDir::toNativeSeparators(parameters) + ":\n";
        EXPECT_TRUE(text.startsWith(head)) << text.toStdString();
        EXPECT_TRUE(text.mid(head.size()).contains(c.reason, Qt::CaseInsensitive))
            << text.toStdString();
        EXPECT_FALSE(tab.supportThread->isRunning());
        EXPECT_TRUE(models.writes.isEmpty());
        if (c.diskFull)
            EXPECT_TRUE(FullDiskWrite::holds(parameters, earlier));  // the earlier file stays

        QFile::remove(QDir::cleanPath(folder));
        ASSERT_TRUE(QDir(folder).removeRecursively());
    }
    EXPECT_EQ(ended.size(), 0);

    // Once the file can be written the run goes ahead with those values.
    Config::getSetting("opt_len")->setFloat(12.25f);
    ASSERT_TRUE(tab.slotGenerateSupport());
    EXPECT_TRUE(readAll(parameters).contains("12.250000\n"));
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());
}
