#pragma once

// How much this process's resident memory grew at its peak since start():
// the system's peak (VmHWM) is set back to the present size first
// (/proc/self/clear_refs), so nothing that came before counts. Threads of
// the process count too.

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

class PeakMemory {
public:
    PeakMemory() { start(); }

    void start()
    {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        measured = clear.open(QIODevice::WriteOnly) && clear.write("5") == 1;
        clear.close();
        startBytes = field("VmRSS:");
    }
    // False where the system keeps no peak that can be set back, and under
    // AddressSanitizer, whose own keeping of freed memory counts as the
    // process's.
    bool isMeasured() const
    {
#if defined(__SANITIZE_ADDRESS__)
        return false;
#else
        return measured && startBytes > 0;
#endif
    }
    qint64 grownBytes() const { return field("VmHWM:") - startBytes; }

    // A size field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes; 0
    // where there is none.
    static qint64 field(const char* name)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith(name))
                return line.mid(int(qstrlen(name))).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

private:
    bool measured = false;
    qint64 startBytes = 0;
};
