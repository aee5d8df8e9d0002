#pragma once

#include <QThread>

namespace ZEL {

class Support;

// Runs the support generator once per start on its own thread. The
// generator lives as long as the thread object; its signals reach their
// receivers on the GUI thread queued.
class SupportGeneratorThread : public QThread {
    Q_OBJECT

public:
    explicit SupportGeneratorThread(QObject* parent = nullptr);
    // Stops a running generation (it writes nothing then) and waits for it.
    ~SupportGeneratorThread() override;

    // Clears an earlier stop request and starts a run.
    void startRun();
    // Asks a running generation to stop soon.
    void abort();

    Support* support;
    // Whether the last run wrote its file; read after finished().
    bool succeeded = false;

protected:
    void run() override;
};

}  // namespace ZEL
