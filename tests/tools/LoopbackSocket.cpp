#include "LoopbackSocket.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

bool bindTo(int fd, const std::string& source)
{
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source.c_str(), &local.sin_addr);
    // Port 0 in local lets the system pick the source port.
    return ::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
}

}  // namespace

int connectFrom(const std::string& source, int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Binding must come first, or connect picks the source address itself.
    if (!bindTo(fd, source)
        || ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

void connectClientFrom(httplib::Client& client, const std::string& source)
{
    client.set_socket_options([source](socket_t sock) { bindTo(sock, source); });
}
