#pragma once

#include <QString>

#include <functional>

namespace ZEL {

// How the online dialogs show a message box. By default a plain modal
// message box; the application shell installs its themed one, and tests
// install a recorder.
class MessageSink {
public:
    using Handler = std::function<void(const QString& title, const QString& text, int width,
                                       int height, const QString& iconPath)>;

    // An empty handler restores the default.
    static void setHandler(Handler handler);

    // Shows the message and returns when the user has closed it.
    static void show(const QString& title, const QString& text, int width, int height,
                     const QString& iconPath);
};

}  // namespace ZEL
