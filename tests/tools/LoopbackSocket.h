#pragma once

#include <string>

namespace httplib {
class Client;
}

// Connections to a service on 127.0.0.1 from a chosen loopback source
// address (127.0.0.x), as another machine's would come.

// A blocking connection from source to port, each receive waiting at most
// 20 s; -1 when it cannot be made.
int connectFrom(const std::string& source, int port);

// Makes every connection of client come from source.
void connectClientFrom(httplib::Client& client, const std::string& source);
