#pragma once

#include <QString>

#include <functional>

namespace ZEL {

// How the online dialogs, the print tab (with its settings dialogs and G-code
// panel), the save dialog and the plug-ins show a message. By default a
// plain modal message box; the application shell installs the program's
// themed one, and tests install a recorder. One handler serves every
// caller, the plug-ins too: a plug-in library holds its own copy of this
// class, which without a handler or asker of its own reaches the program's
// through MessageRelay. Each message and question is also written, once,
// by the copy that shows it, to the log category tarvo.messages (see
// MessagesLog), which is off by default: the terminal stays quiet.
class MessageSink {
public:
    using Handler = std::function<void(const QString& title, const QString& text, int width,
                                       int height, const QString& iconPath)>;

    // An empty handler restores the default.
    static void setHandler(Handler handler);

    // Shows the message (title and text as plain text) and returns when the
    // user has closed it. width and height are the box's preferred size;
    // iconPath defaults to the program's warning picture.
    static void show(const QString& title, const QString& text, int width = 300,
                     int height = 150, const QString& iconPath = QStringLiteral(":/toolbar/fix"));

    // The icon of a message that reports a success or gives information,
    // not a warning: the program's logo. show() with it as iconPath.
    static QString informationIcon() { return QStringLiteral("://tarvo"); }
    static void inform(const QString& title, const QString& text, int width = 300, int height = 150)
    {
        show(title, text, width, height, informationIcon());
    }

    // text with a break allowed after every '/', so that a long path or
    // address wraps inside a message box instead of being cut off; it reads
    // the same (the breaks are zero-width spaces).
    static QString wrappableAtSlashes(const QString& text);

    // Asks a yes/no question and returns whether the user said yes (closing
    // the box says no). By default a plain question box; the shell
    // installs its themed one. An empty asker restores the default.
    using Asker = std::function<bool(const QString& title, const QString& text)>;
    static void setAsker(Asker asker);
    static bool ask(const QString& title, const QString& text);

private:
    friend class MessageRelay;
    // show() and ask() with this copy's own handler and asker, or the plain
    // boxes: never through another copy's relay.
    static void showHere(const QString& title, const QString& text, int width, int height,
                         const QString& iconPath);
    static bool askHere(const QString& title, const QString& text);
};

}  // namespace ZEL
