#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <string>

// Notes every Qt warning, critical and fatal message said while it lives
// (what the program would print on its terminal as a fault), one entry
// each; debug and info messages go on to the handler that was installed
// before. Messages that only the tests' offscreen platform prints ("This
// plugin does not support ...": a window system feature it lacks) are
// passed on too: the program runs on a windowing platform that has them.
// Restores the previous handler when it goes. One at a time; not together
// with LogCapture or TerminalCapture.
class QtWarningRecorder {
public:
    QtWarningRecorder()
    {
        noted().clear();
        previous() = qInstallMessageHandler(&QtWarningRecorder::collect);
    }
    ~QtWarningRecorder() { qInstallMessageHandler(previous()); }
    QtWarningRecorder(const QtWarningRecorder&) = delete;
    QtWarningRecorder& operator=(const QtWarningRecorder&) = delete;

    // The warnings so far, each as Qt would print it.
    QStringList warnings() const { return noted(); }
    // All of them, one a line: for a test's failure message.
    std::string text() const { return noted().join(QLatin1Char('\n')).toStdString(); }

private:
    static QStringList& noted()
    {
        static QStringList collected;
        return collected;
    }
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void collect(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        const bool fault = type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg;
        if (fault && !message.startsWith(QLatin1String("This plugin does not support"))) {
            noted().append(message);
            return;
        }
        if (previous())
            previous()(type, context, message);
    }
};
