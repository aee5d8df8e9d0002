#pragma once

#include "ScratchFolder.h"

#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/WebService.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>

// The web service in the test's own process, as the service program runs
// it (a GuardedServer that knows whose uploads are whose) on a free
// loopback port: for tests that need options the command line does not
// offer, small staging limits say, or a service they made themselves. It
// stops with the object.
class InProcessService {
public:
    // A service of its own with its data in a fresh folder, which goes with
    // the object; its server has the limits given.
    explicit InProcessService(const ZEL::Web::WebService::Options& options,
                              const ZEL::Web::GuardedServer::Limits& limits = {});
    // Serves service, which the test made (on a folder of its choosing) and
    // keeps until this object has gone.
    explicit InProcessService(ZEL::Web::WebService& service);
    ~InProcessService();
    InProcessService(const InProcessService&) = delete;
    InProcessService& operator=(const InProcessService&) = delete;

    // 0 when the service could not start.
    int port() const { return listenPort; }
    // The folder of a service of its own; "" for one the test made.
    std::string dataDir() const { return scratch ? scratch->path().string() : std::string(); }
    const ZEL::Web::GuardedServer& guardedServer() const { return server; }

private:
    void serve();

    std::optional<ScratchFolder> scratch;
    std::unique_ptr<ZEL::Web::WebService> owned;
    ZEL::Web::WebService* service = nullptr;
    ZEL::Web::GuardedServer server;
    std::thread thread;
    std::atomic<bool> ended{false};
    int listenPort = 0;
};
