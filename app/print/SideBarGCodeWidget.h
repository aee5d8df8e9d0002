#pragma once

#include "common/AABB.h"

#include <QPointer>
#include <QProcess>
#include <QString>
#include <QVector>
#include <QWidget>

class ConfigDialog;
class GCodePanel;
class PrintModelSource;
class QMenu;
class QThread;
class QToolButton;
class SlicerProcess;
class SlicingDialog;

namespace ZEL {
class SupportDialog;
class SupportGeneratorThread;
}

// The "3DPrint" tab: the slicer settings dialogs, slicing the visible
// models with the slicer program beside this one, the G-code preview, and
// support generation for the selected models.
//
// Slicing: the visible models must fit the print volume; they are written
// to Slicing.stl in the user's G-code folder (on a thread of its own when
// the model source can hand them over, so the window keeps painting), the
// slicer is started with a program path and an argument list (never one
// command string), its progress lines go to the slicing dialog as they
// come, and 1500 ms after a successful run the G-code panel shows
// Slicing.gcode. Earlier Slicing.stl and
// Slicing.gcode are removed first, so nothing stale is ever shown. Closing
// the slicing dialog only hides it: the run goes on and its preview
// follows. A run that fails says why in the slicing dialog; a setting the
// slicer refuses is named as the settings dialogs show it (SlicerRefusal).
class SideBarGCodeWidget : public QWidget {
    Q_OBJECT

public:
    // models is not owned and must outlive the tab.
    SideBarGCodeWidget(PrintModelSource* models, QWidget* parent = nullptr);
    // Stops a running slicer and support run and waits for them.
    ~SideBarGCodeWidget() override;

    // Whether every box lies in the print volume of width w, depth d and
    // height h, centred on the origin in x and y (the lower z bound is not
    // tested). False for no boxes.
    static bool fitsPrintVolume(const QVector<ZEL::AABB>& boxes, float w, float d, float h);
    // The printable check with its message box.
    bool checkPrintable();

    QString slicedStlPath() const;
    QString slicedGCodePath() const;

    QString gcodeDir;
    // The slicer program: "CuraEngine" beside this program.
    QString slicerProgram;
    // The last message shown (through ZEL::MessageSink) or the reason
    // of the last failed run.
    QString lastMessage;

    ConfigDialog* machineConfigDialog;
    ConfigDialog* basicConfigDialog;
    ConfigDialog* advancedConfigDialog;
    ConfigDialog* expertConfigDialog;
    ConfigDialog* supportConfigDialog;
    QPointer<SlicingDialog> slicingDialog;
    ZEL::SupportDialog* supportDialog;
    QPointer<GCodePanel> gcodePanel;
    ZEL::SupportGeneratorThread* supportThread;
    SlicerProcess* slicerProcess;
    // The "3DPrint" menu, opened by the tab's menu button: the same commands
    // as the tab's buttons (the four settings dialogs, "Slicing"), the
    // support settings and opening a G-code file for the preview.
    QMenu* printMenu;

signals:
    void sliceMessage(QString t);
    // A slicing run ended: with the G-code file loaded into the panel
    // (ok) or not.
    void slicingEnded(bool ok);
    // A support run ended; ok when its mesh was imported.
    void supportEnded(bool ok);

public slots:
    void slotSliceSceneDialog();
    // Starts a run; false when none was started (one is under way, or the
    // models do not fit or cannot be written).
    bool slotRunSlicing();
    void slotFinishSlicing(int exitCode, QProcess::ExitStatus status);
    // Stops the run under way and shows nothing of it (the slicer and
    // whatever it started end; the tab is then ready for the next run as
    // after a failed one); it ends with slicingEnded(false), at once when the
    // slicer was running, or once the models have been written when they
    // were being written. Nothing happens when no run is under way.
    void slotCancelSlicing();
    void slotFinishGeneratingSupport();
    void slotShowGCodePanel();
    void slotReadFromSlicingProcess();
    void slotOpenBasicConfigDialog();
    void slotOpenAdvancedConfigDialog();
    void slotOpenExpertConfigDialog();
    void slotOpenMachineConfigDialog();
    void slotOpenSupportConfigDialog();
    void slotOpenSlicingDialog();
    // A new G-code panel showing a file the user chooses; no panel is left
    // when the choice is cancelled.
    void slotOpenGCodeFile();
    void slotDeleteGcodeDialog(int i);
    // Starts a support run for the selected models; false when none started:
    // one is running, or there is no model in the scene (nothing is said),
    // nothing is selected or the models could not be written (a box says
    // so). The run's parameters are written to "configs.txt" beside its
    // files when that can be done; the run goes ahead either way.
    bool slotGenerateSupport();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Shows text in a box titled after what the user asked for (a slice,
    // supports) and keeps it as lastMessage.
    void message(const QString& title, const QString& text);
    // A new G-code panel, made current, its "slice scene" button enabled
    // when there is a visible model, with a slicing dialog for its runs.
    GCodePanel* openPanel();
    void buildPrintMenu(QToolButton* button);
    // Ends a run without a result; the slicing dialog shows why unless the
    // user stopped the run.
    void stopSlicing(const QString& reason);
    // Whether a run is under way: its models being written or the slicer
    // running.
    bool slicing() const;
    void startSlicer();
    void modelsNotWritten();

    PrintModelSource* models;
    QThread* writeThread = nullptr;  // writes Slicing.stl for the run under way
    QByteArray pendingOutput;  // an unfinished line of the slicer's output
    QString lastSlicerError;   // the slicer's last "CuraEngine: " line
    bool cancelled = false;    // the run under way was stopped by the user
};
