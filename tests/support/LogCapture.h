#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QtGlobal>

#include <string>

// Collects what the program's logging categories say while it lives, one
// line per message, and turns on the debug lines named by `rules` (for
// example "tarvo.model.debug=true"), which are off by default. Restores the
// message handler and clears the rules again when it goes. One at a time.
class LogCapture {
public:
    explicit LogCapture(const char* rules)
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QString::fromLatin1(rules));
        previous_ = qInstallMessageHandler(&LogCapture::collect);
    }
    ~LogCapture()
    {
        qInstallMessageHandler(previous_);
        QLoggingCategory::setFilterRules(QString());
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Every message so far, each followed by a newline.
    std::string text() const { return lines(); }

private:
    static std::string& lines()
    {
        static std::string collected;
        return collected;
    }
    static void collect(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        lines() += message.toStdString();
        lines() += '\n';
    }

    QtMessageHandler previous_ = nullptr;
};
