/*
 * Checks the plug-in probe in two ways. parseProbeOptions is called directly on argument lists,
 * and the built probe executable is started as a child process whose standard output lines are
 * compared with expected reports. runProbe is the shared path for every process test: it forces
 * the offscreen Qt platform and drops blank lines and bare two-number lines before returning. Most
 * process tests compare only from the fourth line on, skipping the three lines the plain report
 * test pins down. DialogDriver is also driven in-process against a real QMessageBox to check how
 * message boxes are reported and answered.
 */
#include "support/TestPaths.h"
#include "tools/plugin-probe/DialogDriver.h"
#include "tools/plugin-probe/ProbeOptions.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QTimer>

using ZEL::Probe::ProbeOptions;
using ZEL::Probe::parseProbeOptions;

TEST(ProbeOptions, ReadsTheCommandLine)
{
    ProbeOptions o;
    QString error;
    // Each --do adds one action, kept in order. The empty middle field of a,,c stays as an empty
    // parameter rather than being dropped. translate stays false because --translate is not given.
    ASSERT_TRUE(parseProbeOptions({"--edit", "--id", "5", "--parameters", "a,,c", "--do",
                                   "press:finish", "--do", "close", "8_emboss_plugin"},
                                  o, error));
    EXPECT_EQ(o.mode, ProbeOptions::Mode::Edit);
    EXPECT_TRUE(o.hasId);
    EXPECT_EQ(o.id, 5);
    EXPECT_EQ(o.parameters, QStringList({"a", "", "c"}));
    EXPECT_EQ(o.actions, QStringList({"press:finish", "close"}));
    EXPECT_EQ(o.library, "8_emboss_plugin");
    EXPECT_FALSE(o.translate);
}

TEST(ProbeOptions, RefusesBadCommandLines)
{
    const QStringList bad[] = {
        {},                              // no library
        {"--create"},                    // no library
        {"--id", "x", "lib"},            // not a number
        {"lib", "--do"},                 // missing value
        {"--colour", "lib"},             // unknown option
        {"one", "two"},                  // two libraries
    };
    for (const QStringList& arguments : bad) {
        ProbeOptions o;
        QString error;
        // The joined arguments are streamed into the failure message, so a failing entry can be
        // told apart from the others.
        EXPECT_FALSE(parseProbeOptions(arguments, o, error)) << arguments.join(' ').toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

namespace {

// Starts the probe, waits up to 60 s and returns its filtered stdout lines. exitCode, when given,
// receives the exit code. An empty workingDirectory leaves the child in the test's own current
// directory.
QStringList runProbe(const QStringList& arguments, int* exitCode = nullptr,
                     const QString& workingDirectory = QString())
{
    QProcess probe;
    probe.setWorkingDirectory(workingDirectory);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Offscreen lets the probe create its windows and grab pictures without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    probe.setProcessEnvironment(env);
    probe.start(QStringLiteral(PLUGIN_PROBE_EXE), arguments);
    // A timeout only fails the expectation; whatever output was produced is still read and
    // returned.
    EXPECT_TRUE(probe.waitForFinished(60000));
    if (exitCode)
        *exitCode = probe.exitCode();
    QStringList lines;
    // A line such as "1080 700", two numbers and one space, is dropped as resize noise.
    for (const QString& line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n')) {
        // The dialog reports its size on every resize.
        if (!line.isEmpty() && !QRegExp("\\d+ \\d+").exactMatch(line))
            lines << line;
    }
    return lines;
}

}  // namespace

TEST(PluginProbe, ReportsTheReliefPlugin)
{
    EXPECT_EQ(runProbe({"8_emboss_plugin"}),
              QStringList({"TARVO|Relief|Relief|2|8", "colour 255,125,55,255", "size 0"}));
    int code = 0;
    const QStringList missing = runProbe({"no_such_plugin"}, &code);
    // An unknown library makes the probe exit with code 1 and print a single explanatory line.
    EXPECT_EQ(code, 1);
    ASSERT_EQ(missing.size(), 1);
    EXPECT_TRUE(missing[0].startsWith("not a modelling plug-in"));
}

TEST(PluginProbe, ReportsTheUnfoldPluginAndRunsItsWindow)
{
    EXPECT_EQ(runProbe({"9_unfold_plugin"}),
              QStringList({"TARVO| PaperCut|PaperCut|2|9", "colour 36,163,0,255", "size 0"}));
    // The window closed at once: an empty mesh, the record marked as the
    // plug-in's without parameters.
    EXPECT_EQ(runProbe({"--create", "--do", "close", "9_unfold_plugin"}).mid(3),
              QStringList({"mesh vertices 0 faces 0", "parameters 9 ", "size 0"}));

    // Actions of the window's menus, a pause and a picture of the window;
    // an action the window does not have is reported. The basic shapes are
    // found from the application folder, the working directory a host sets.
    const QString picture = QDir(TestPaths::freshDir()).filePath("window.png");
    // The unknown trigger is reported, but the run still goes on to the mesh and parameter lines.
    EXPECT_EQ(runProbe({"--create", "--do", "trigger:shape0", "--do", "press:expand", "--do",
                        "wait:50", "--do", "grab:" + picture, "--do", "trigger:nosuch",
                        "9_unfold_plugin"},
                       nullptr, QFileInfo(QStringLiteral(PLUGIN_PROBE_EXE)).absolutePath())
                  .mid(3),
              QStringList({"action failed trigger:nosuch", "mesh vertices 0 faces 0",
                           "parameters 9 ", "size 0"}));
    // The grab action saves the whole window, expected at 1080 x 700.
    EXPECT_EQ(QImage(picture).size(), QSize(1080, 700));

    // Started from another folder, as from the clone's parent: the basic
    // shapes are still found, and no problem comes up.
    EXPECT_EQ(runProbe({"--translate", "--create", "--do", "trigger:shape0", "--do",
                        "press:expand", "9_unfold_plugin"},
                       nullptr, TestPaths::freshDir())
                  .mid(3),
              QStringList({"mesh vertices 0 faces 0", "parameters 9 ", "size 0"}));
}

// Without a script the user runs the dialog: a message box it opens is
// reported once and stays up until the user closes it.
TEST(DialogDriver, LeavesMessageBoxesToTheUserWithoutAScript)
{
    // Runs once with no script and once with a one-action script; only the expectations that
    // depend on scripted differ.
    for (const bool scripted : {false, true}) {
        QStringList reports;
        ZEL::Probe::DialogDriver driver(scripted ? QStringList {"wait:1"} : QStringList(),
                                        [&reports](const QString& line) { reports << line; });
        driver.start();
        QMessageBox box(QMessageBox::Warning, "title", "Could not open 0.stl.");
        bool stillUp = false;
        // After 400 ms the timer records whether the box is still visible and closes it with
        // Cancel. When scripted, the box is expected to have been answered already, so exec
        // returns Ok and stillUp stays false.
        QTimer::singleShot(400, &box, [&box, &stillUp] {
            stillUp = box.isVisible();
            box.done(QMessageBox::Cancel);
        });
        const int answer = box.exec();
        // In both runs the message is reported exactly once, prefixed with "message".
        EXPECT_EQ(reports, QStringList {"message Could not open 0.stl."}) << scripted;
        EXPECT_EQ(stillUp, !scripted);
        EXPECT_EQ(answer, scripted ? QMessageBox::Ok : QMessageBox::Cancel);
    }
}

TEST(PluginProbe, CreatesAndEditsThroughTheDialog)
{
    // A flat grey 10 x 10 picture saved to a fresh folder is the relief source loaded below.
    QImage picture(10, 10, QImage::Format_ARGB32);
    picture.fill(QColor(80, 80, 80));
    const QString path = QDir(TestPaths::freshDir()).filePath("square.png");
    ASSERT_TRUE(picture.save(path));

    // The first finish, with width 1.5, is expected to be refused with a message. The dialog then
    // takes the second set and finish, which produce the mesh.
    const QStringList created =
        runProbe({"--create", "--do", "load:" + path, "--do", "set:width=1.5", "--do",
                  "press:finish", "--do", "set:width=20", "--do", "press:finish", "8_emboss_plugin"});
    EXPECT_EQ(created.mid(3), QStringList({"loaded yes", "message Too small width!",
                                           "mesh vertices 108 faces 212",
                                           "parameters 8 " + path + ",1,1,200,200,20,4,0,0",
                                           "size 18"}));

    // Edit mode with id 5 and the stored parameters: the report must confirm the same object is
    // kept and that the id stays 5.
    const QStringList edited = runProbe({"--edit", "--id", "5", "--parameters",
                                         path + ",1,1,200,200,20,4,0,0", "8_emboss_plugin"});
    EXPECT_EQ(edited.mid(3), QStringList({"mesh vertices 4 faces 4", "same object yes",
                                          "parameters 5 " + path + ",1,1,200,200,20,4,0,0",
                                          "size 0"}));
}
