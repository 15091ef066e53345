// Starts a throw-away local back end and opens 500 connections one after another, each left open
// and idle after its first request, and measures how long that first request takes while 0 to 499
// idle keep-alive connections are open (goal: within 100 ms with 100 open).
#include "bench_backend.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kConnections = 500;

} // namespace

int main()
{
    const BenchBackend backend;
    if (!backend.started())
        return 1;
    const std::string url = backend.settings()["SUPABASE_URL"];
    int status = 0;
    // Connection k (from 0) makes its request while k idle connections are open.
    std::vector<std::unique_ptr<httplib::Client>> open;
    std::vector<double> ms;
    for (int k = 0; k < kConnections; ++k) {
        const auto started = Clock::now();
        auto client = std::make_unique<httplib::Client>(url);
        client->set_keep_alive(true);
        const auto reply = client->Get("/local/v1/confirmed");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        if (!reply || reply->status != 200)
            status = 1;
        open.push_back(std::move(client));
    }
    auto report = [&](int from, int to) {
        std::vector<double> part(ms.begin() + from, ms.begin() + to);
        std::sort(part.begin(), part.end());
        std::printf("with %3d to %3d idle connections open: new connection + request median %.2f ms, "
                    "p99 %.2f ms, max %.2f ms\n",
                    from, to - 1, part[part.size() / 2], part[part.size() * 99 / 100], part.back());
    };
    report(0, 100);
    report(100, 101);
    report(100, kConnections);
    if (status != 0)
        std::fprintf(stderr, "some requests failed\n");
    open.clear();
    return status;
}
