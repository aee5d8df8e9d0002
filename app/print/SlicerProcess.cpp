#include "app/print/SlicerProcess.h"

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

SlicerProcess::SlicerProcess(QObject* parent) : QProcess(parent) {}

void SlicerProcess::setupChildProcess()
{
    // In the child between fork and exec: system calls only.
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

void SlicerProcess::stop(int graceMs)
{
    if (state() == NotRunning)
        return;
    if (state() == Starting)
        waitForStarted(graceMs);
    const pid_t group = pid_t(processId());
    if (group <= 0) {
        kill();
        waitForFinished(graceMs);
        return;
    }
    // The child makes itself the leader of its group before it runs the
    // slicer; doing it here as well closes the window in which it has not
    // yet done so (this fails harmlessly once it has run the slicer).
    setpgid(group, group);
    if (::kill(-group, SIGTERM) != 0)
        ::kill(group, SIGTERM);
    if (!waitForFinished(graceMs)) {
        ::kill(-group, SIGKILL);
        waitForFinished(-1);
    }
    // What the slicer started and did not end with it. The group lives on
    // while any of them does, so its number still names them.
    ::kill(-group, SIGKILL);
}
