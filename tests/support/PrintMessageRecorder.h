#pragma once

#include "app/print/PrintMessageSink.h"

#include <QList>
#include <QString>

// Captures every message of the print tab and its windows while it lives,
// in place of a modal box.
class PrintMessageRecorder {
public:
    struct Shown {
        QString title, text, icon;
        int width = 0, height = 0;
    };

    PrintMessageRecorder()
    {
        ZEL::PrintMessageSink::setHandler(
            [this](const QString& title, const QString& text, int w, int h, const QString& icon) {
                shown.append(Shown{title, text, icon, w, h});
            });
    }
    ~PrintMessageRecorder() { ZEL::PrintMessageSink::setHandler({}); }
    PrintMessageRecorder(const PrintMessageRecorder&) = delete;
    PrintMessageRecorder& operator=(const PrintMessageRecorder&) = delete;

    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<Shown> shown;
};
