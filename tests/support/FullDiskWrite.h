#pragma once

// Makes writes fail for real, as on a full disk, without root and without a
// mount: the writer runs in a forked child process whose files may not grow
// past a small size (RLIMIT_FSIZE) and which ignores SIGXFSZ, so every write
// beyond the limit fails with EFBIG. The parent then checks what is left on
// the disk.
//
// Forking a test process that made a QApplication is safe as long as the
// child only writes files: it touches no widget, no window system and no
// event loop, and leaves through _exit, so no destructor, atexit handler or
// temporary folder clean-up of the parent runs twice.
//
// Use:
//   const FullDiskWrite::Result r = FullDiskWrite::run(64, [&](QString* message) {
//       return writeSomething(path, message);
//   });
//   EXPECT_EQ(r.outcome, FullDiskWrite::ReportedFailure);

#include "support/ScopedFileSizeLimit.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <functional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace FullDiskWrite {

enum Outcome { ReportedSuccess, ReportedFailure, Crashed };

struct Result {
    Outcome outcome = Crashed;
    // What the writer put in its message (for instance the text shown to
    // the user), passed back from the child.
    QString message;
};

// The writer: returns whether it reports success; may fill message.
using Writer = std::function<bool(QString* message)>;

// Runs write in a child process in which no file may grow past limitBytes.
// A child that crashes, hangs for more than a minute or cannot be started
// gives Crashed.
inline Result run(rlim_t limitBytes, const Writer& write)
{
    Result result;
    int channel[2];
    if (::pipe(channel) != 0)
        return result;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(channel[0]);
        ::close(channel[1]);
        return result;
    }
    if (child == 0) {
        ::close(channel[0]);
        std::signal(SIGXFSZ, SIG_IGN);
        const struct rlimit limit = {limitBytes, limitBytes};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            ::_exit(3);
        ::alarm(60);
        QString message;
        const bool ok = write(&message);
        const QByteArray bytes = message.toUtf8();
        qint64 done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(channel[1], bytes.constData() + done, size_t(bytes.size() - done));
            if (n <= 0)
                break;
            done += n;
        }
        ::_exit(ok ? 0 : 1);
    }
    ::close(channel[1]);
    QByteArray bytes;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n <= 0)
            break;
        bytes.append(buffer, int(n));
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return result;
    }
    result.message = QString::fromUtf8(bytes);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        result.outcome = ReportedSuccess;
    else if (WIFEXITED(status) && WEXITSTATUS(status) == 1)
        result.outcome = ReportedFailure;
    return result;
}

// The whole content of the file at path; empty when it cannot be read.
inline QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Whether the file at path holds exactly bytes; on a difference the sizes
// are shown rather than every byte.
inline ::testing::AssertionResult holds(const QString& path, const QByteArray& bytes)
{
    const QByteArray now = bytesOf(path);
    if (now == bytes)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << path.toStdString() << " holds " << now.size()
                                         << " bytes, not the expected " << bytes.size()
                                         << (now.size() == bytes.size() ? " (different bytes)" : "");
}

// Writes bytes to path as the earlier save a failing writer must keep.
inline bool plant(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

// The names in folder (hidden ones too), sorted: after a failed save the
// same as before it, so no temporary file was left behind.
inline QStringList namesIn(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// The check every save must pass. write saves to path (its own fixed place;
// it may put the text the user sees into its message). First write runs with
// room enough, which gives the whole file. Then, over an earlier file,
// with room for no byte, for half the file and for all but its last byte,
// write must report failure, leave the earlier file byte for byte and leave
// no other file in the folder; the failure message of the last of those
// runs is returned. Last, with room for exactly the whole file, it must
// succeed and write it.
inline QString expectWholeOrNothing(const QString& path, const Writer& write)
{
    const FullDiskWrite::Result first = run(RLIM_INFINITY, write);
    EXPECT_EQ(first.outcome, ReportedSuccess) << first.message.toStdString();
    const QByteArray whole = bytesOf(path);
    EXPECT_GT(whole.size(), 1);
    if (whole.size() <= 1)
        return QString();

    const QByteArray earlier = QByteArray("an earlier save\n").repeated(30);
    EXPECT_TRUE(plant(path, earlier));
    const QString folder = QFileInfo(path).absolutePath();
    const QStringList names = namesIn(folder);
    QString message;
    for (const rlim_t limit : {rlim_t(0), rlim_t(whole.size() / 2), rlim_t(whole.size() - 1)}) {
        SCOPED_TRACE(::testing::Message() << "room for " << limit << " of " << whole.size()
                                          << " bytes");
        const Result r = run(limit, write);
        EXPECT_EQ(r.outcome, ReportedFailure);
        EXPECT_TRUE(holds(path, earlier));
        EXPECT_EQ(namesIn(folder), names);
        message = r.message;
    }

    const Result last = run(rlim_t(whole.size()), write);
    EXPECT_EQ(last.outcome, ReportedSuccess) << last.message.toStdString();
    EXPECT_TRUE(holds(path, whole));
    return message;
}

// For a writer that needs this process's own event loop (a download fed by
// a server in the same test): see ScopedFileSizeLimit.
using ScopedFileSizeLimit = ::ScopedFileSizeLimit;

}  // namespace FullDiskWrite
