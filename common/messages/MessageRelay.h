#pragma once

#include <QObject>
#include <QString>

namespace ZEL {

// Carries MessageSink's messages and questions to the handler and asker of
// the program. The program and each plug-in library hold their own copy of
// MessageSink; the copy that is given a handler or an asker puts one relay
// under the application object, and a copy without a handler or asker of
// its own finds it there by its name and calls it by its methods' names,
// which need no shared class. The relay answers with the handler and asker
// of the copy that made it (their defaults when none is set).
class MessageRelay : public QObject {
    Q_OBJECT

public:
    static constexpr const char* objectNameOfRelay = "tarvo.messageRelay";

    // The relay this copy made under the application, made now if needed;
    // null without an application object.
    static MessageRelay* ensureOwn();
    // A relay another copy made; null when there is none.
    static QObject* foreign();

    Q_INVOKABLE void show(const QString& title, const QString& text, int width, int height,
                          const QString& iconPath);
    Q_INVOKABLE bool ask(const QString& title, const QString& text);

private:
    explicit MessageRelay(QObject* parent);
};

}  // namespace ZEL
