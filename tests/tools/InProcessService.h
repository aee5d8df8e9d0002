#pragma once

#include "ScratchFolder.h"

#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/WebService.h"

#include <atomic>
#include <memory>
#include <string>
#include <thread>

// The web service in the test's own process, as the service program runs
// it (a GuardedServer that knows whose uploads are whose) on a free
// loopback port, with its data in a fresh folder: for tests that need
// options the command line does not offer, small staging limits say. It
// stops, and its folder goes, with the object.
class InProcessService {
public:
    explicit InProcessService(const ZEL::Web::WebService::Options& options);
    ~InProcessService();
    InProcessService(const InProcessService&) = delete;
    InProcessService& operator=(const InProcessService&) = delete;

    // 0 when the service could not start.
    int port() const { return listenPort; }
    std::string dataDir() const { return scratch.path().string(); }

private:
    ScratchFolder scratch;
    std::unique_ptr<ZEL::Web::WebService> service;
    ZEL::Web::GuardedServer server;
    std::thread thread;
    std::atomic<bool> ended{false};
    int listenPort = 0;
};
