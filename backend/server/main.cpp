#include "backend_http_server.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

using ulmora::backend::BackendHttpServer;
using ulmora::backend::ServiceOptions;

namespace {

BackendHttpServer* g_server = nullptr;

std::string readSecret(const std::string& path, const char* what)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string("cannot read the ") + what);
    std::stringstream text;
    text << in.rdbuf();
    std::string secret = text.str();
    while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' '))
        secret.pop_back();
    return secret;
}

// A large read passes tens of megabytes through the heap twice (the database's result, then the
// answer's text). By default each request thread's heap hands that memory back when it is freed and
// the next large read faults every page of it in again, which costs more than the read itself.
// One heap for every thread, keeping up to 256 MiB of freed memory, and blocks of up to 32 MiB
// (the most the C library accepts) taken from it instead of mapped on their own. These settings are
// the GNU C library's; elsewhere the heap keeps its defaults.
void keepHeapForLargeReads()
{
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
}

} // namespace

int main(int argc, char** argv)
{
    keepHeapForLargeReads();
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]) == "--help") {
            std::cout << ServiceOptions::usage();
            return 0;
        }
    ServiceOptions options;
    try {
        options = ServiceOptions::parse(argc, argv);
    } catch (const std::exception& error) {
        std::cerr << "ulmora-backend: " << error.what() << "\n" << ServiceOptions::usage();
        return 2;
    }
    try {
        const std::string mailboxToken = options.mailboxTokenFile.empty()
                                             ? std::string()
                                             : readSecret(options.mailboxTokenFile, "mailbox token file");
        BackendHttpServer server(options, readSecret(options.jwtSecretFile, "JWT secret file"), mailboxToken);
        const int port = server.bind();
        std::printf("ulmora-backend listening on http://127.0.0.1:%d\n", port);
        std::fflush(stdout);

        // Stop cleanly on SIGTERM / SIGINT: a waiting thread turns the signal into stop().
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGTERM);
        sigaddset(&signals, SIGINT);
        pthread_sigmask(SIG_BLOCK, &signals, nullptr);
        g_server = &server;
        std::thread waiter([&signals] {
            int received = 0;
            sigwait(&signals, &received);
            g_server->stop();
            // Idle keep-alive connections would hold the worker threads for seconds: give the
            // requests in flight a moment, then leave (the database undoes unfinished work).
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            std::fflush(stdout);
            std::_Exit(0);
        });
        server.serve();
        if (waiter.joinable()) {
            pthread_kill(waiter.native_handle(), SIGTERM);
            waiter.join();
        }
    } catch (const std::exception& error) {
        std::cerr << "ulmora-backend: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
