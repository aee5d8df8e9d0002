#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstdio>
#include <iostream>

#include <unistd.h>

// What the program would print on the terminal while it lives: every byte
// written to the standard error stream (file descriptor 2, so std::cerr
// and fprintf are caught as well) and every Qt message that passes the
// logging rules in force, which by default are the program's own: debug
// and info lines of its categories are off. Restores both when it goes.
// One at a time; not together with LogCapture.
class TerminalCapture {
public:
    TerminalCapture()
    {
        if (file_.open()) {
            std::fflush(stderr);
            std::cerr.flush();
            saved_ = ::dup(2);
            if (saved_ >= 0)
                ::dup2(file_.handle(), 2);
        }
        messages().clear();
        previous_ = qInstallMessageHandler(&TerminalCapture::collect);
    }
    ~TerminalCapture()
    {
        qInstallMessageHandler(previous_);
        std::fflush(stderr);
        std::cerr.flush();
        if (saved_ >= 0) {
            ::dup2(saved_, 2);
            ::close(saved_);
        }
    }
    TerminalCapture(const TerminalCapture&) = delete;
    TerminalCapture& operator=(const TerminalCapture&) = delete;

    // Everything so far: the bytes on the error stream, then the Qt
    // messages, one a line.
    QString text() const
    {
        std::fflush(stderr);
        std::cerr.flush();
        QFile written(file_.fileName());
        const QByteArray bytes
            = written.open(QIODevice::ReadOnly) ? written.readAll() : QByteArray();
        return QString::fromLocal8Bit(bytes) + messages();
    }

private:
    static QString& messages()
    {
        static QString collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        messages() += message + QLatin1Char('\n');
    }

    QTemporaryFile file_;
    int saved_ = -1;
    QtMessageHandler previous_ = nullptr;
};
