/*
 * While a recorder lives, each message sent through ZEL::MessageSink is appended to shown, because
 * the constructor sets the handler and the destructor clears it.
 */
#pragma once

#include "common/messages/MessageSink.h"

#include <QList>
#include <QString>

struct ShownMessage {
    QString title, text, icon;
    int width = 0, height = 0;
};

// Captures every message shown through ZEL::MessageSink while it lives, in
// place of a modal box.
class MessageRecorder {
public:
    MessageRecorder()
    {
        ZEL::MessageSink::setHandler(
            [this](const QString& title, const QString& text, int w, int h, const QString& icon) {
                shown.append(ShownMessage{title, text, icon, w, h});
            });
    }
    // Sets an empty handler rather than restoring any earlier one.
    ~MessageRecorder() { ZEL::MessageSink::setHandler({}); }
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // An empty string when nothing was shown.
    QString lastText() const { return shown.isEmpty() ? QString() : shown.last().text; }

    QList<ShownMessage> shown;
};
