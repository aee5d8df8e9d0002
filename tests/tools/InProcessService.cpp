/*
 * Serves a WebService on a GuardedServer that listens on a loopback port on its own thread. The
 * service is either one it builds over a fresh scratch folder or one the caller owns. The
 * destructor stops the server and joins the thread.
 */
#include "InProcessService.h"

#include <chrono>

using ZEL::Web::WebService;

InProcessService::InProcessService(const WebService::Options& options,
                                   const ZEL::Web::GuardedServer::Limits& limits)
    : server(limits)
{
    scratch.emplace();
    // With no scratch folder, no service is made or served, so port() stays 0.
    if (scratch->path().empty())
        return;
    owned = std::make_unique<WebService>(dataDir(), options);
    service = owned.get();
    serve();
}

InProcessService::InProcessService(WebService& given) : service(&given)
{
    serve();
}

void InProcessService::serve()
{
    server.set_payload_max_length(WebService::kMaxPayloadBytes);
    server.setBodyLimit(&WebService::bodyLimit);
    server.setAccountOf([this](const std::string& header) { return service->accountOf(header); });
    service->install(server);
    listenPort = server.bindLocalAnyPort("127.0.0.1");
    // A failed bind leaves the port at 0 and starts no thread, so the destructor has nothing to
    // stop.
    if (listenPort > 0)
        thread = std::thread([this] {
            server.listen_after_bind();
            ended = true;
        });
}

InProcessService::~InProcessService()
{
    if (thread.joinable()) {
        // A stop before the server runs would be lost.
        while (!server.is_running() && !ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        server.stop();
        thread.join();
    }
}
