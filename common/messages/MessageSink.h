#pragma once

#include <QString>

#include <functional>

namespace ZEL {

// How the online dialogs and the print tab (with its settings dialogs and
// G-code panel) show a message. By default a plain modal message box; the
// application shell installs the program's themed one, and tests install a
// recorder. One handler serves every caller.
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
};

}  // namespace ZEL
