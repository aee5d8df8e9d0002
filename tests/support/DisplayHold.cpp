#include "support/DisplayHold.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// A connection the server counts among its clients, or null. The server
// answers a request only in a later turn of its loop than the one that set
// the connection up, and a reset comes between turns: an answer means no
// reset was pending, and none can come while the connection stays open.
// Without one, a reset under way dropped the connection.
xcb_connection_t* connectAsClient()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) == 0) {
        xcb_get_input_focus_reply_t* reply
            = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        if (reply != nullptr) {
            std::free(reply);
            return connection;
        }
    }
    xcb_disconnect(connection);
    return nullptr;
}

}  // namespace

bool holdDisplay()
{
    const QByteArray name = qgetenv("DISPLAY");
    if (name.isEmpty())
        return false;
    // Writing to a connection that the server dropped raises SIGPIPE, which
    // would end the process; ignored while trying, the write just fails.
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    // A reset takes the server a moment, and a busy server can reset again
    // under the next try.
    constexpr std::chrono::seconds kBound(5);
    constexpr std::chrono::milliseconds kPause(10);
    const auto giveUp = std::chrono::steady_clock::now() + kBound;
    // Never closed: the process ends with it.
    xcb_connection_t* held = connectAsClient();
    while (held == nullptr && localXServerAnswers() && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(kPause);
        held = connectAsClient();
    }
    std::signal(SIGPIPE, previous);
    if (held == nullptr)
        std::fprintf(stderr, "test main: the X display %s cannot be opened\n", name.constData());
    return held != nullptr;
}

bool localXServerAnswers()
{
    const QByteArray display = qgetenv("DISPLAY");
    if (!display.startsWith(':'))
        return false;
    bool ok = false;
    const int number = display.mid(1).split('.').front().toInt(&ok);
    if (!ok)
        return false;
    const QByteArray path = "/tmp/.X11-unix/X" + QByteArray::number(number);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (path.size() >= static_cast<int>(sizeof(address.sun_path)))
        return false;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    const bool answers
        = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
    ::close(fd);
    return answers;
}
