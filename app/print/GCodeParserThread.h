#pragma once

#include <QString>
#include <QThread>

#include <atomic>

namespace ZEL {
class GCodePath;
}

// Parses a G-code file into a tool path on a worker thread.
//
// The owner calls startParsing (or sets fileName and starts the thread); after finished() it takes
// `result` over (reads it and sets it to null). A thread object is reused
// for every file; the owner never starts it while it runs. A file that
// cannot be opened leaves result null and sends no signal.
class GCodeParserThread : public QThread {
    Q_OBJECT

public:
    explicit GCodeParserThread(QObject* parent = nullptr);
    // Stops a running parse and waits for it; deletes a result not taken.
    ~GCodeParserThread() override;

    // Sets fileName and starts a parse (with the inherited priority). The
    // thread must not be running.
    void startParsing(const QString& file);
    // Asks a running parse to stop soon; its result then holds what was
    // read so far. The next startParsing() clears the request.
    void stop();

    QString fileName;
    ZEL::GCodePath* result = nullptr;
    // The most points a result holds (see GCodePath::pointBudget); a file
    // with more gives a partial result.
    int pointBudget;

signals:
    // The layer count the file states.
    void ReadyLoading(int size);
    // Each layer comment's number, as it is read.
    void LoadingProgress(int pos);

protected:
    void run() override;

private:
    std::atomic<bool> stopRequested{false};
};
