// Slicing runs of the print tab: the command line the slicer receives,
// failures, a second Slice while one runs, the printable check, and one
// real run with the program's slicer.

#include "PrintTabFixture.h"

#include "app/print/GCodeEditor.h"
#include "app/print/GCodePanel.h"
#include "app/print/Setting.h"
#include "app/print/GCodeScene.h"
#include "app/print/GCodeViewWidget.h"
#include "app/print/GCodeParserThread.h"
#include "app/print/SideBarGCodeWidget.h"
#include "app/print/SlicerProcess.h"
#include "app/print/SlicingDialog.h"
#include "tests/support/TestPaths.h"

#include <QDir>
#include <QPushButton>
#include <QThread>
#include <QFile>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

class SlicingRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_DISPLAY();
        // Default settings, whatever another test saved.
        QFile::remove(Config::settingsFilePath());
        tab = std::make_unique<SideBarGCodeWidget>(&models);
        // A user folder with a blank and a quote in it.
        tab->gcodeDir = TestPaths::freshDir("tab") + "/My \"Gcode\" files/";
        ASSERT_TRUE(QDir().mkpath(tab->gcodeDir));
        scripts = TestPaths::freshDir("engines");
    }
    void TearDown() override
    {
        tab.reset();
        delete Config::instance();
    }

    // A stand-in slicer: records its arguments one per line, prints
    // progress, writes a two-layer G-code file and exits with code.
    QString standIn(int code, bool writeOutput = true)
    {
        const QString path = scripts + QStringLiteral("/slicer%1").arg(code);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        QByteArray body = "#!/bin/sh\n"
                          "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + scripts.toUtf8()
                          + "/args.txt\"\n"
                            "printf '%s' \"$TARVO_SLICER_MACHINE_HEIGHT\" > \"" + scripts.toUtf8()
                          + "/height.txt\"\n"
                            "out=\nprev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                            "printf 'Layer count: 12\\nProgress:inset:5:12\\nProgress:skin:3:12\\n' >&2\n"
                            "printf 'Progress:export:12:12\\nFilament: 1234\\nPrint time: 3725\\n' >&2\n";
        if (writeOutput)
            body += "printf ';LAYER_COUNT:2\\n;LAYER:0\\nG1 X1 Y1\\n;LAYER:1\\nG1 X2 Y2\\nG1 X3 Y3\\n' > \"$out\"\n";
        body += "exit " + QByteArray::number(code) + "\n";
        f.write(body);
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A stand-in slicer that refuses a setting, as the program's slicer
    // words it, and exits with 1.
    QString refusing()
    {
        const QString path = scripts + QStringLiteral("/refusing");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "printf '%s\\n' 'CuraEngine: setting \"layerThickness\" is 50000, outside what a "
                "printer can do (10 to 10000 micrometres)' >&2\n"
                "exit 1\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QStringList recordedArgs() const
    {
        QFile f(scripts + "/args.txt");
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QString text = QString::fromUtf8(f.readAll());
        text.chop(1);
        return text.split('\n');
    }

    MessageRecorder messages;
    FakeModels models;
    std::unique_ptr<SideBarGCodeWidget> tab;
    QString scripts;
};

}  // namespace

TEST_F(SlicingRun, SlicerGetsAnArgumentListWithPathsUnquoted)
{
    tab->slicerProgram = standIn(0);
    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();
    ASSERT_TRUE(ended.wait(15000));
    EXPECT_TRUE(ended.at(0).at(0).toBool());

    const QStringList args = recordedArgs();
    ASSERT_EQ(args.size(), 2 + 2 * 53 + 3);
    EXPECT_EQ(args.mid(0, 2), QStringList({"-v", "-p"}));
    const QStringList settings = Config::slicerArguments();
    for (int i = 0; i < 53; ++i) {
        EXPECT_EQ(args.at(2 + 2 * i), "-s");
        EXPECT_EQ(args.at(3 + 2 * i), settings.at(i).mid(3));
    }
    EXPECT_EQ(args.at(108), "-o");
    EXPECT_EQ(args.at(109), tab->gcodeDir + "Slicing.gcode");
    EXPECT_EQ(args.at(110), tab->gcodeDir + "Slicing.stl");
    EXPECT_TRUE(QFile::exists(tab->gcodeDir + "Slicing.stl"));
    // The printer's height, which no setting of the list carries.
    QFile height(scripts + "/height.txt");
    ASSERT_TRUE(height.open(QIODevice::ReadOnly));
    EXPECT_EQ(height.readAll(), "150000");

    // The slicing dialog read the progress lines.
    SlicingDialog* dialog = tab->slicingDialog;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->progressBar->maximum(), 36);
    EXPECT_EQ(dialog->progressBar->value(), 36);
    const QString text = dialog->textView->toPlainText();
    EXPECT_TRUE(text.contains("Filament:1 m 234 mm;  Filament Weight:3.68047g;  ")) << text.toStdString();
    EXPECT_TRUE(text.contains("Print time: 1 hours 2 minutes 5 seconds"));
    EXPECT_TRUE(text.contains("Finish Slicing"));

    // The preview shows the file, the start code in front.
    GCodePanel* panel = tab->gcodePanel;
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->shownFile(), tab->gcodeDir + "Slicing.gcode");
    EXPECT_TRUE(panel->editor->lineAt(0).startsWith("M190") || panel->editor->lineAt(0).startsWith("M109"));
    ASSERT_TRUE(panel->parserThread->wait(10000));
    QCoreApplication::processEvents();
    ASSERT_NE(panel->scene->currentPath(), nullptr);
    EXPECT_EQ(panel->scene->highestLayer, 1);
}

TEST_F(SlicingRun, FailuresStopWithoutLoadingAnything)
{
    struct Case {
        const char* what;
        QString program;
        const char* reason;
    };
    const Case cases[] = {
        {"exit 1", standIn(1), "exit code 1"},
        {"no output", standIn(0, false), "no G-code"},
        {"missing program", scripts + "/none", "cannot be started"},
        {"a setting refused",
         refusing(),
         "Layer height (mm) is 50 mm, outside what a printer can do (0.01 to 10 mm)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An old result must not be shown for this run.
        QFile old(tab->gcodeDir + "Slicing.gcode");
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(";LAYER:0\nG1 X1 Y1\n");
        old.close();
        tab->slicerProgram = c.program;
        QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
        tab->slotOpenSlicingDialog();
        ASSERT_TRUE(ended.wait(15000));
        EXPECT_FALSE(ended.at(0).at(0).toBool());
        EXPECT_TRUE(tab->slicingDialog->textView->toPlainText().contains("Stop Slicing"));
        EXPECT_TRUE(tab->lastMessage.contains(c.reason)) << tab->lastMessage.toStdString();
        EXPECT_TRUE(tab->slicingDialog->textView->toPlainText().contains(tab->lastMessage));
        EXPECT_TRUE(tab->gcodePanel->shownFile().isEmpty());
        EXPECT_FALSE(QFile::exists(tab->gcodeDir + "Slicing.gcode"));
    }
}

TEST_F(SlicingRun, ASecondSliceWhileOneRunsStartsNothing)
{
    const QString slow = scripts + "/slow";
    QFile f(slow);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\necho run >> \"" + scripts.toUtf8() + "/runs.txt\"\nsleep 1\nexit 1\n");
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    tab->slicerProgram = slow;
    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();
    EXPECT_FALSE(tab->slotRunSlicing());
    tab->slotSliceSceneDialog();
    ASSERT_TRUE(ended.wait(15000));
    QFile runs(scripts + "/runs.txt");
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly));
    EXPECT_EQ(runs.readAll(), QByteArray("run\n"));
}

namespace {

// Whether process pid is gone: no longer there, or a zombie nobody has
// reaped yet (an orphan's new parent may never reap it).
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close < 0 || text.mid(close + 2, 1) == "Z";
}

qint64 pidIn(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
}

// Waits up to ms for every process of pids to be gone.
bool allGone(const QList<qint64>& pids, int ms)
{
    for (int waited = 0;; waited += 20) {
        if (std::all_of(pids.begin(), pids.end(), processGone))
            return true;
        if (waited >= ms)
            return false;
        QThread::msleep(20);
    }
}

// Runs the event loop until done() or ms have passed.
template <typename F>
bool waitUntil(F done, int ms)
{
    for (int waited = 0; !done(); waited += 10) {
        if (waited >= ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

}  // namespace

// Closing the slicing window stops the run: the slicer and the engine it
// started end (a slicer that simply dies on the signal, as a shell does,
// leaves its engine to the tab), nothing of the run is shown, and the next
// Slice runs as usual.
TEST_F(SlicingRun, ClosingTheSlicingWindowOnlyHidesIt)
{
    const QString slow = scripts + "/slow-slicer";
    {
        QFile f(slow);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The engine finishes a second after it started.
        f.write("#!/bin/sh\n"
                "out=\nprev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                "printf 'Layer count: 12\\nProgress:inset:1:12\\n' >&2\n"
                "sleep 1\n"
                "printf ';LAYER_COUNT:1\\n;LAYER:0\\nG1 X1 Y1\\n' > \"$out\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    tab->slicerProgram = slow;
    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();
    SlicingDialog* dialog = tab->slicingDialog;
    ASSERT_TRUE(waitUntil([&] { return dialog->progressBar->value() == 1; }, 15000));
    ASSERT_EQ(tab->slicerProcess->state(), QProcess::Running);

    // The run goes on; its G-code is shown when it ends.
    dialog->close();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(tab->slicerProcess->state(), QProcess::Running);
    ASSERT_TRUE(ended.count() == 1 || ended.wait(15000));
    EXPECT_TRUE(ended.at(0).at(0).toBool()) << tab->lastMessage.toStdString();
    EXPECT_EQ(tab->gcodePanel->shownFile(), tab->gcodeDir + "Slicing.gcode");
    EXPECT_TRUE(dialog->textView->toPlainText().contains("Finish Slicing"));
    EXPECT_FALSE(dialog->isVisible());
}

#ifdef TARVO_SLICER_EXE
// Stopping a run ends the program's own slicer and the slow stand-in engine
// it drives.
TEST_F(SlicingRun, StoppingARunEndsTheRealSlicerAndItsEngine)
{
    const QString definitions = scripts + "/definitions";
    ASSERT_TRUE(QDir().mkpath(definitions));
    for (const char* name : {"/fdmprinter.def.json", "/fdmextruder.def.json"}) {
        QFile f(definitions + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}\n");
    }
    const QString engine = scripts + "/slow-engine";
    {
        QFile f(engine);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho $$ > '" + scripts.toUtf8() + "/engine.pid'\nsleep 30\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TARVO_SLICER_ENGINE", engine);
    environment.insert("TARVO_SLICER_DEFINITIONS", definitions);
    tab->slicerProcess->setProcessEnvironment(environment);
    tab->slicerProgram = QStringLiteral(TARVO_SLICER_EXE);

    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();
    ASSERT_TRUE(waitUntil([&] { return pidIn(scripts + "/engine.pid") > 0; }, 15000))
        << tab->lastMessage.toStdString();
    const QList<qint64> pids = {tab->slicerProcess->processId(), pidIn(scripts + "/engine.pid")};
    ASSERT_GT(pids[0], 0);

    tab->slotCancelSlicing();
    ASSERT_TRUE(ended.count() == 1 || ended.wait(15000));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_TRUE(allGone(pids, 2000));
    EXPECT_EQ(tab->slicerProcess->state(), QProcess::NotRunning);
    // The slicer's temporary output beside Slicing.gcode is gone too.
    EXPECT_EQ(QDir(tab->gcodeDir).entryList({"Slicing.gcode*"}, QDir::Files), QStringList());
}
#endif

TEST_F(SlicingRun, ModelsOutsideTheBedStartNothing)
{
    // The bed is 160 mm wide: x up to 80.0 fits, 80.01 does not.
    using B = FakeModels;
    EXPECT_TRUE(SideBarGCodeWidget::fitsPrintVolume({B::box(0, 0, 0, 80.0, 10, 10)}, 160, 160, 150));
    EXPECT_FALSE(SideBarGCodeWidget::fitsPrintVolume({B::box(0, 0, 0, 80.01, 10, 10)}, 160, 160, 150));
    EXPECT_FALSE(SideBarGCodeWidget::fitsPrintVolume({B::box(-80.01, 0, 0, 0, 10, 10)}, 160, 160, 150));
    EXPECT_FALSE(SideBarGCodeWidget::fitsPrintVolume({B::box(0, 0, 0, 10, 10, 150.5)}, 160, 160, 150));
    EXPECT_TRUE(SideBarGCodeWidget::fitsPrintVolume({B::box(0, 0, -5, 10, 10, 10)}, 160, 160, 150));
    EXPECT_FALSE(SideBarGCodeWidget::fitsPrintVolume({}, 160, 160, 150));

    models.boxes = {B::box(0, 0, 0, 80.01, 10, 10)};
    tab->slicerProgram = standIn(0);
    tab->slotOpenSlicingDialog();
    EXPECT_EQ(tab->lastMessage, "Out of boundary,It is not printable. ");
    ASSERT_EQ(messages.shown.size(), 1);
    EXPECT_EQ(messages.shown.at(0).title, "Slicing");
    EXPECT_EQ(messages.shown.at(0).text, "Out of boundary,It is not printable. ");
    EXPECT_EQ(messages.shown.at(0).width, 300);
    EXPECT_EQ(messages.shown.at(0).height, 150);
    EXPECT_EQ(messages.shown.at(0).icon, ":/toolbar/fix");
    EXPECT_TRUE(models.writes.isEmpty());
    EXPECT_FALSE(QFile::exists(scripts + "/args.txt"));

    // With no visible model only the panel opens.
    models.boxes.clear();
    tab->slotOpenSlicingDialog();
    EXPECT_FALSE(tab->gcodePanel->sliceSceneButton->isEnabled());
    EXPECT_TRUE(models.writes.isEmpty());
}

#ifdef TARVO_SLICER_EXE
TEST_F(SlicingRun, RealSlicerEndToEnd)
{
    tab->slicerProgram = QStringLiteral(TARVO_SLICER_EXE);
    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();
    ASSERT_TRUE(ended.wait(60000));
    ASSERT_TRUE(ended.at(0).at(0).toBool()) << tab->lastMessage.toStdString();
    GCodePanel* panel = tab->gcodePanel;
    ASSERT_TRUE(panel->parserThread->wait(30000));
    QCoreApplication::processEvents();
    ASSERT_NE(panel->scene->currentPath(), nullptr);
    EXPECT_EQ(panel->scene->highestLayer, 99);
    EXPECT_GT(panel->scene->shownSegmentCount(), 100);
    EXPECT_GT(panel->editor->lineCount(), 1000);
    const QString grab = qEnvironmentVariable("TARVO_PRINT_SCREENSHOT");
    if (!grab.isEmpty()) {
        panel->resize(1100, 700);
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(50);
        }
        panel->grab().save(grab);
        panel->viewWidget->updateGL();
        panel->viewWidget->grabFrameBuffer().save(grab + ".view.png");
        tab->grab().save(grab + ".tab.png");
    }
}
namespace {

// A 20 x 20 mm box on the bed as high as asked.
class TallModels : public FakeModels {
public:
    explicit TallModels(double height) : height(height)
    {
        boxes = {box(-10, -10, 0, 10, 10, height)};
    }
    bool writeModels(const QString& path, bool) override
    {
        writes << path;
        return TestStl::writeBox(path.toStdString(), -10, -10, 0, 10, 10, height);
    }
    const double height;
};

}  // namespace

// What the program's slicer refuses reaches the user in the terms of the
// settings dialogs, never with the slicer's own names.
TEST_F(SlicingRun, TheRealSlicersRefusalsNameTheSettingsByTheirLabels)
{
    const struct {
        const char* what;
        double modelHeight;
        float machineHeight;
        float layerHeight;
        QString starts;
        QString ends;
    } cases[] = {
        {"too many layers", 450, 500, 0.01f,
         "The model is 450 mm high: at layers of 0.01 mm that makes ",
         " of the tallest printer (2000 mm) at 0.05 mm. Set a larger Layer height (mm)."},
        {"a printer higher than any", 20, 3000, 0.2f,
         "Maximum height (mm) is 3000 mm, outside what a printer can do (0.001 to 2000 mm).",
         "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TallModels tall(c.modelHeight);
        SideBarGCodeWidget refusing(&tall);
        Config::getSetting("machine_height")->setFloat(c.machineHeight);
        Config::getSetting("layer_height")->setFloat(c.layerHeight);
        refusing.gcodeDir = tab->gcodeDir;
        refusing.slicerProgram = QStringLiteral(TARVO_SLICER_EXE);
        QSignalSpy ended(&refusing, &SideBarGCodeWidget::slicingEnded);
        refusing.slotOpenSlicingDialog();
        ASSERT_TRUE(ended.wait(60000));
        EXPECT_FALSE(ended.at(0).at(0).toBool());
        const QString said = refusing.lastMessage;
        EXPECT_TRUE(said.startsWith(c.starts)) << said.toStdString();
        EXPECT_TRUE(said.endsWith(c.ends)) << said.toStdString();
        EXPECT_FALSE(said.contains("layerThickness")) << said.toStdString();
        EXPECT_FALSE(said.contains("TARVO_")) << said.toStdString();
    }
}
#endif

namespace {

// Models whose writer only finishes once the window's timers have run: a
// writer on the GUI thread would wait in vain.
class ModelsWrittenAside : public FakeModels {
public:
    ModelWriter takeModels(bool) override
    {
        return [this](const QString& path) {
            for (int i = 0; i < 1000 && ticks.load() < 2; ++i)
                QThread::msleep(10);
            sawTicks = ticks.load() >= 2;
            return TestStl::writeCube20(path.toStdString());
        };
    }
    std::atomic<int> ticks{0};
    std::atomic<bool> sawTicks{false};
};

}  // namespace

// The window keeps handling events through a run: while the models are
// written and while the slicer works (a slow stand-in that goes on only
// after the tab has shown its first progress line and a timer of the
// window has seen it).
TEST_F(SlicingRun, TheWindowKeepsRunningWhileModelsAreWrittenAndSliced)
{
    ModelsWrittenAside aside;
    tab.reset();
    tab = std::make_unique<SideBarGCodeWidget>(&aside);
    tab->gcodeDir = TestPaths::freshDir("tab") + "/";
    const QString marker = scripts + "/seen";
    const QString slow = scripts + "/slow";
    {
        QFile f(slow);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "out=\nprev=\nfor a in \"$@\"; do [ \"$prev\" = -o ] && out=$a; prev=$a; done\n"
                "printf 'Layer count: 12\\nProgress:inset:6:12\\n' >&2\n"
                "i=0\n"
                "while [ ! -e '" + marker.toUtf8() + "' ]; do\n"
                "  i=$((i+1)); [ $i -gt 600 ] && exit 1; sleep 0.05\n"
                "done\n"
                "printf 'Progress:export:12:12\\n' >&2\n"
                "printf ';LAYER_COUNT:1\\n;LAYER:0\\nG1 X1 Y1 E1\\n' > \"$out\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    tab->slicerProgram = slow;

    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ++aside.ticks;
        SlicingDialog* dialog = tab->slicingDialog;
        if (dialog && dialog->progressBar->value() == 6 && !QFile::exists(marker)) {
            QFile seen(marker);
            seen.open(QIODevice::WriteOnly);
        }
    });
    timer.start();
    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();
    EXPECT_FALSE(tab->slotRunSlicing());  // one run at a time, also while writing
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool()) << tab->lastMessage.toStdString();
    EXPECT_TRUE(aside.sawTicks);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_EQ(tab->slicingDialog->progressBar->maximum(), 36);
    tab.reset();  // before the models it was given
}

// Stopping a run while the models are still being written ends it once
// they are: the slicer is never started.
TEST_F(SlicingRun, StoppingARunWhileModelsAreWrittenStartsNoSlicer)
{
    ModelsWrittenAside aside;
    tab.reset();
    tab = std::make_unique<SideBarGCodeWidget>(&aside);
    tab->gcodeDir = TestPaths::freshDir("tab") + "/";
    tab->slicerProgram = standIn(0);
    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::slicingEnded);
    tab->slotOpenSlicingDialog();  // the writer waits for the timer below
    tab->slotCancelSlicing();
    EXPECT_EQ(ended.count(), 0);

    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++aside.ticks; });
    timer.start();
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_EQ(tab->lastMessage, "The slicing was stopped.");
    EXPECT_FALSE(QFile::exists(scripts + "/args.txt"));
    EXPECT_EQ(tab->slicerProcess->state(), QProcess::NotRunning);
    EXPECT_TRUE(tab->slicingDialog->textView->toPlainText().contains("Stop Slicing"));
    tab.reset();  // before the models it was given
}

// The support run writes its input off the GUI thread too, and a writer
// that fails ends the run with its reason and imports nothing.
TEST_F(SlicingRun, SupportInputIsWrittenAsideWhileTheWindowRuns)
{
    struct Aside : ModelsWrittenAside {
        bool fail = false;
        ModelWriter takeModels(bool selectedOnly) override
        {
            ModelWriter write = ModelsWrittenAside::takeModels(selectedOnly);
            return [this, write](const QString& path) { return write(path) && !fail; };
        }
    } aside;
    aside.selected = 1;
    tab.reset();
    tab = std::make_unique<SideBarGCodeWidget>(&aside);
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++aside.ticks; });
    timer.start();

    QSignalSpy ended(tab.get(), &SideBarGCodeWidget::supportEnded);
    ASSERT_TRUE(tab->slotGenerateSupport());
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_TRUE(ended.at(0).at(0).toBool()) << tab->lastMessage.toStdString();
    EXPECT_TRUE(aside.sawTicks);
    EXPECT_TRUE(aside.writes.isEmpty());  // nothing written on the GUI thread
    ASSERT_EQ(aside.imported.size(), 1);

    aside.fail = true;
    ASSERT_TRUE(tab->slotGenerateSupport());
    ASSERT_TRUE(ended.wait(30000));
    EXPECT_FALSE(ended.at(1).at(0).toBool());
    EXPECT_TRUE(tab->lastMessage.contains("could not be written")) << tab->lastMessage.toStdString();
    EXPECT_EQ(aside.imported.size(), 1);
    tab.reset();  // before the models it was given
}
