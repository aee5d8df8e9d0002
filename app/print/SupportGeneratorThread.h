#pragma once

#include <QString>
#include <QThread>

#include <functional>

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

    // Writes the model to support to the given file; false when nothing
    // was written. Runs on the generator's thread.
    using InputWriter = std::function<bool(const QString& path)>;
    // Clears an earlier stop request and starts a run. With writeInput the
    // run first writes the generator's input file with it, so a large model
    // is written off the GUI thread too.
    void startRun(InputWriter writeInput = nullptr);
    // Why the last run failed (its input not written, or the generator's
    // message); read after finished().
    QString message() const;
    // Asks a running generation to stop soon.
    void abort();

    Support* support;
    // Whether the last run wrote its file; read after finished().
    bool succeeded = false;

protected:
    void run() override;

private:
    InputWriter inputWriter;
    bool inputFailed = false;
};

}  // namespace ZEL
