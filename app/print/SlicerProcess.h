#pragma once

#include <QProcess>

// The slicer program's process. The slicer and every process it starts
// (the slicer beside this program runs the slicing engine as its child)
// make up a process group of their own, so that stop() ends all of them,
// whatever the slicer does with the signal. They are also sent SIGTERM
// when the thread that started them ends without stopping them (a crash of
// this program), so no slicer is left behind.
class SlicerProcess : public QProcess {
    Q_OBJECT

public:
    explicit SlicerProcess(QObject* parent = nullptr);

    // Ends a running slicer and everything it started: SIGTERM to the
    // group, up to graceMs for the slicer to end, then SIGKILL to whatever
    // is left of the group. Returns once the slicer has ended; finished()
    // has then been emitted from here. Does nothing when no slicer runs.
    void stop(int graceMs = 2000);

protected:
    void setupChildProcess() override;
};
