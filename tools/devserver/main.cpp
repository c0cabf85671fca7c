// parvilon_devserver: the development chat service. See README.md beside this file.
#include "dev_server.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace {

[[noreturn]] void usage(const char* problem)
{
    std::fprintf(stderr,
                 "parvilon_devserver: %s\n"
                 "usage: parvilon_devserver [--port N] [--host ADDR] [--storage DIR] [--https] [--cert-out FILE] "
                 "[--cert-name NAME] [--cert-expired] [--name NAME]... [--detach]\n",
                 problem);
    std::exit(2);
}

struct Arguments {
    DevServerOptions options;
    bool detach = false;
};

Arguments parseArguments(int argc, char** argv)
{
    Arguments arguments;
    DevServerOptions& options = arguments.options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                usage(("missing value for " + argument).c_str());
            return argv[++i];
        };
        if (argument == "--port") {
            const std::string text = value();
            char* end = nullptr;
            const long port = std::strtol(text.c_str(), &end, 10);
            if (text.empty() || *end != '\0' || port < 0 || port > 65535)
                usage("--port needs a number from 0 to 65535");
            options.port = static_cast<int>(port);
        } else if (argument == "--host") {
            options.host = value();
        } else if (argument == "--storage") {
            options.storage = value();
        } else if (argument == "--https") {
            options.https = true;
        } else if (argument == "--cert-out") {
            options.certificateOut = value();
        } else if (argument == "--cert-name") {
            options.certificate.name = value();
        } else if (argument == "--cert-expired") {
            options.certificate.expired = true;
        } else if (argument == "--name") {
            options.names.push_back(value());
        } else if (argument == "--detach") {
            arguments.detach = true;
        } else {
            usage(("unknown argument " + argument).c_str());
        }
    }
    return arguments;
}

} // namespace

int main(int argc, char** argv)
{
    const Arguments arguments = parseArguments(argc, argv);
    DevServerOptions options = arguments.options;

    // SIGTERM and SIGINT are taken by one thread that stops the server, so a stalled upload never
    // keeps the process alive; every other thread inherits the blocked mask.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);
    // A test or script that dies without stopping us leaves no server behind.
    if (!arguments.detach) {
        const pid_t parent = getppid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            return 0;
    }

    std::filesystem::path temporaryStorage;
    try {
        if (options.storage.empty()) {
            std::string pattern = (std::filesystem::temp_directory_path() / "parvilon-devserver-XXXXXX").string();
            if (!mkdtemp(pattern.data()))
                throw std::runtime_error(std::string("cannot create a storage folder: ") + std::strerror(errno));
            temporaryStorage = options.storage = pattern;
        } else {
            std::filesystem::create_directories(options.storage);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "parvilon_devserver: %s\n", error.what());
        return 1;
    }

    int status = 0;
    try {
        DevServer server(options);
        if (server.bind() < 0)
            throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
        std::cout << "listening " << server.baseAddress() << std::endl;
        if (options.https)
            std::cout << "certificate " << server.certificatePath().string() << std::endl;

        std::thread signalWaiter([&server, stopSignals] {
            int received = 0;
            sigwait(&stopSignals, &received);
            server.stop();
        });
        server.run();
        // run() also ends without a signal (a failing socket): wake the waiter so it can be joined.
        kill(getpid(), SIGTERM);
        signalWaiter.join();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "parvilon_devserver: %s\n", error.what());
        status = 1;
    }

    if (!temporaryStorage.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(temporaryStorage, ignored);
    }
    return status;
}
