#pragma once

#include <QString>

#include <functional>

namespace ZEL {

// How the print tab and its windows (settings dialogs, G-code panel) show a
// message. By default a plain modal message box; the application shell
// installs the program's themed one, and tests install a recorder.
class PrintMessageSink {
public:
    using Handler = std::function<void(const QString& title, const QString& text, int width,
                                       int height, const QString& iconPath)>;

    // An empty handler restores the default.
    static void setHandler(Handler handler);

    // Shows the message (title and text as plain text) and returns when the
    // user has closed it. width and height are the box's preferred size.
    static void show(const QString& title, const QString& text, int width = 300,
                     int height = 150, const QString& iconPath = QStringLiteral(":/toolbar/fix"));
};

}  // namespace ZEL
