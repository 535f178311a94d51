// glucolamp-sample-service: a local glucose service for the demo and the tests.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#include "SampleServer.h"

namespace {

using glucolamp::sample::SampleServer;
using glucolamp::sample::ServerOptions;

constexpr const char* kUsage =
    "usage: glucolamp-sample-service [--port N] [--cert FILE --key FILE | --http] [--log]\n"
    "  Serves a simulated day of glucose readings on 127.0.0.1 (port 0 or none: a free one).\n"
    "  Prints \"listening <base url>\" first, then runs until SIGTERM or SIGINT.\n"
    "  Demo account: demo@glucolamp.org, password glucolamp.\n";

// The defaults describe plain HTTP on a free port, but parse() still asks for the scheme to be
// named.
struct Arguments {
    int port = 0;
    bool http = false;
    ServerOptions server;
};

int usage(const char* problem) {
    if (problem) std::cerr << "glucolamp-sample-service: " << problem << "\n";
    std::cerr << kUsage;
    // Exit status 2 marks wrong usage; failures at start return 1.
    return 2;
}

std::optional<int> portFrom(const char* text) {
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // Text must be a number to its end, so "80x" and an empty string are refused. 0 is valid and
    // asks for a free port.
    if (*text == '\0' || *end != '\0' || port < 0 || port > 65535) return std::nullopt;
    return static_cast<int>(port);
}

// Nothing when the arguments are wrong; the message is printed already.
std::optional<Arguments> parse(int argc, char** argv) {
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches no branch and ends in the message
        // about incomplete arguments.
        const bool hasValue = i + 1 < argc;
        if (arg == "--http") {
            arguments.http = true;
        } else if (arg == "--log") {
            arguments.server.log = true;
        } else if (arg == "--port" && hasValue) {
            auto port = portFrom(argv[++i]);
            // The comma operator prints the message, discards its status and returns nothing.
            if (!port) return usage("--port takes a number from 0 to 65535"), std::nullopt;
            arguments.port = *port;
        } else if (arg == "--cert" && hasValue) {
            arguments.server.certFile = argv[++i];
        } else if (arg == "--key" && hasValue) {
            arguments.server.keyFile = argv[++i];
        } else {
            return usage(("unknown or incomplete argument " + arg).c_str()), std::nullopt;
        }
    }
    const bool hasCert = !arguments.server.certFile.empty() && !arguments.server.keyFile.empty();
    // Equal values mean neither choice or both were given. A certificate without its key does not
    // count as one, so it is refused too unless --http is there.
    if (arguments.http == hasCert) return usage("give --cert and --key, or --http"), std::nullopt;
    return arguments;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << kUsage;
        return 0;
    }
    auto arguments = parse(argc, argv);
    if (!arguments) return 2;

    // The signals are taken by one thread; every server thread starts with them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    // Must come before any thread is created, since threads inherit the mask, and sigwait needs
    // the signals blocked to collect them.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    // A client that hangs up mid-answer must not end the service.
    signal(SIGPIPE, SIG_IGN);

    auto server = SampleServer::create(arguments->server);
    if (!server) {
        std::cerr << "glucolamp-sample-service: cannot load the certificate or key\n";
        return 1;
    }
    if (!server->bind(arguments->port)) {
        std::cerr << "glucolamp-sample-service: cannot listen on 127.0.0.1:" << arguments->port << "\n";
        return 1;
    }
    // Printed after the bind, so the address holds the real port even when 0 was asked for. endl
    // flushes, so a program reading through a pipe gets the line at once.
    std::cout << "listening " << server->url() << std::endl;
    if (isatty(STDOUT_FILENO))
        std::cout << "Demo account: demo@glucolamp.org, password glucolamp. Ctrl+C stops." << std::endl;

    std::atomic<bool> signalled{false};
    // The thread uses main's locals by reference, so it has to be joined before they go out of
    // scope.
    std::thread waiter([&] {
        int signal = 0;
        sigwait(&stopSignals, &signal);
        // Set before stop(), so that when run() returns because of it, main finds the flag set and
        // sends no second signal.
        signalled = true;
        server->stop();
    });
    // Serves on the main thread until the waiter calls stop() or the listening ends by itself.
    const bool served = server->run();
    // Serving may also end on its own; then the waiter is woken so it can be joined.
    if (!signalled) kill(getpid(), SIGTERM);
    waiter.join();
    return served || signalled ? 0 : 1;
}
