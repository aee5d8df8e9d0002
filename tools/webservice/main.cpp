// tarvo-webservice: the program's own small web service.
//
//   tarvo-webservice --data DIR [--port N] [--demo-user NAME [--demo-password PW]] [--log]
//                    [--register-burst N] [--register-seconds S] [--register-per-day D]
//                    [--login-burst N] [--login-seconds S]
//
// The demo account's password comes from --demo-password or, without it,
// from the environment variable TARVO_DEMO_PASSWORD: a command line can be
// read by every local account (ps), a process's environment by its own
// account only.
// Binds 127.0.0.1 only. With --port 0 (the default) the system picks a free
// port. The first line on standard output is "listening on PORT". One client
// address may try to register N times at once (default 60) and once more
// every S seconds (default 10), and make D accounts at once (default 60) and
// D more a day (see RegistrationBrake). Failed logins of one user name: N at once (default
// 10), then one more every S seconds (default 6); of one client address five
// times as many, one more every S/6 seconds. A name's failures from an
// address it signed in from hold only that name there, and a request with
// the device credential of an earlier sign-in is held only by the failures
// made with its account's credentials (see LoginBrake).

#include "tools/webservice/GuardedServer.h"
#include "tools/webservice/StorageFull.h"
#include "tools/webservice/WebService.h"

#include <httplib.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <malloc.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>
#include <thread>

namespace {

void usage()
{
    std::cerr << "usage: tarvo-webservice --data DIR [--port N] "
                 "[--demo-user NAME [--demo-password PW]] [--log] "
                 "[--register-burst N] [--register-seconds S] [--register-per-day D] "
                 "[--login-burst N] [--login-seconds S]\n"
                 "The demo password is TARVO_DEMO_PASSWORD's when --demo-password is not "
                 "given (a command line is open to every local account).\n";
}

// A whole decimal number from min to max.
bool readNumber(const char* text, long min, long max, long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0 && value >= min && value <= max;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string dataDir;
    std::string demoUser;
    std::string demoPassword;
    bool haveDemoPassword = false;
    long port = 0;
    bool log = false;
    ZEL::Web::WebService::Options options;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--data" && hasValue) {
            dataDir = argv[++i];
        } else if (arg == "--port" && hasValue) {
            if (!readNumber(argv[++i], 0, 65535, port)) {
                std::cerr << "tarvo-webservice: bad port\n";
                return 2;
            }
        } else if ((arg == "--register-burst" || arg == "--register-seconds"
                    || arg == "--register-per-day" || arg == "--login-burst"
                    || arg == "--login-seconds")
                   && hasValue) {
            long value = 0;
            if (!readNumber(argv[++i], 1, 1000000, value)) {
                std::cerr << "tarvo-webservice: bad " << arg.substr(2) << "\n";
                return 2;
            }
            if (arg == "--register-burst")
                options.registrationBurst = static_cast<int>(value);
            else if (arg == "--register-seconds")
                options.registrationSeconds = value;
            else if (arg == "--register-per-day")
                options.registrationsPerDay = static_cast<int>(value);
            else if (arg == "--login-burst")
                options.loginBurst = static_cast<int>(value);
            else
                options.loginSeconds = value;
        } else if (arg == "--demo-user" && hasValue) {
            demoUser = argv[++i];
        } else if (arg == "--demo-password" && hasValue) {
            demoPassword = argv[++i];
            haveDemoPassword = true;
        } else if (arg == "--log") {
            log = true;
        } else {
            usage();
            return 2;
        }
    }
    if (!demoUser.empty() && !haveDemoPassword) {
        const char* fromEnvironment = std::getenv("TARVO_DEMO_PASSWORD");
        if (fromEnvironment && *fromEnvironment) {
            demoPassword = fromEnvironment;
            haveDemoPassword = true;
        }
    }
    if (dataDir.empty() || demoUser.empty() != !haveDemoPassword) {
        usage();
        return 2;
    }

    // Whatever the service (SQLite included) makes in its data folder is its
    // own account's alone (see PrivateFolder).
    ::umask(077);

    // SIGINT and SIGTERM are taken by one thread that stops the server; every
    // other thread (the server's workers included) inherits the block.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // Request bodies of megabytes come and go: they get their own mappings,
    // which go back to the system when freed. (Left to itself the allocator
    // raises this threshold after the first such body, and the memory of
    // later ones stays with the process.)
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Every connection is an open file: as many as the system lets this
    // process have, so that the bound on connections (kept below it) is the
    // one that answers clients past it.
    ZEL::Web::GuardedServer::raiseOpenFileLimit();

    try {
        ZEL::Web::WebService service(dataDir, options);
        if (!demoUser.empty()) {
            const std::string error = service.provideUser(demoUser, demoPassword);
            if (!error.empty()) {
                std::cerr << "tarvo-webservice: demo account not created: " << error << "\n";
                return 1;
            }
        }

        ZEL::Web::GuardedServer server;
        server.set_payload_max_length(ZEL::Web::WebService::kMaxPayloadBytes);
        server.setBodyLimit(&ZEL::Web::WebService::bodyLimit);
        // Replies go out as their header and body are written, not held back
        // for the acknowledgement of the previous segment (40 ms each time).
        server.set_tcp_nodelay(true);
        // A reply's reader is cut only after two minutes without taking a
        // byte: a client that limits its own rate takes its bytes in bursts
        // and waits in between until its average is down again (curl's
        // --limit-rate, up to 100 s after a burst of 100 times its rate).
        server.set_write_timeout(120, 0);
        // Uploads that carry a user's token count to that user's share of
        // the request budget, not to their address's.
        server.setAccountOf(
            [&service](const std::string& header) { return service.accountOf(header); });
        service.install(server);
        server.set_exception_handler(
            [](const httplib::Request&, httplib::Response& res, std::exception_ptr ep) {
                // Errors go to standard error, never to a file in the data
                // folder, which may be the thing that is full.
                try {
                    if (ep)
                        std::rethrow_exception(ep);
                } catch (const ZEL::Web::StorageFull& e) {
                    std::cerr << "tarvo-webservice: out of space: " << e.what() << std::endl;
                    res.status = 507;
                    res.set_content(ZEL::Web::StorageFull::kMessage, "text/plain");
                    return;
                } catch (const std::exception& e) {
                    std::cerr << "tarvo-webservice: " << e.what() << std::endl;
                } catch (...) {
                    std::cerr << "tarvo-webservice: unknown failure" << std::endl;
                }
                res.status = 500;
                res.set_content("internal error", "text/plain");
            });
        if (log) {
            // Method, path and status only: bodies carry passwords, and the
            // query of a page address may carry a token.
            server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
                const std::string line = ZEL::Web::GuardedServer::logLine(req, res.status);
                std::fprintf(stderr, "%s\n", line.c_str());
            });
        }

        int bound = 0;
        if (port == 0) {
            bound = server.bindLocalAnyPort("127.0.0.1");
        } else if (server.bindLocal("127.0.0.1", static_cast<int>(port))) {
            bound = static_cast<int>(port);
        }
        if (bound <= 0) {
            std::cerr << "tarvo-webservice: cannot listen on 127.0.0.1 port " << port << "\n";
            return 1;
        }
        std::printf("listening on %d\n", bound);
        std::fflush(stdout);

        // A stop asked for before the server runs would be lost (the library
        // stops a running server only), so the stopper waits for it to run;
        // once listening has ended it only returns.
        std::atomic<bool> listening{true};
        std::thread stopper([&server, &listening, stopSignals]() {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            while (listening && !server.is_running())
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (listening)
                server.stop();
        });

        const bool ok = server.listen_after_bind();
        listening = false;
        ::kill(::getpid(), SIGTERM);  // wakes the stopper if no signal came
        stopper.join();
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::cerr << "tarvo-webservice: " << e.what() << "\n";
        return 1;
    }
}
