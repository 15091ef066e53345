// Starts a throw-away local back end and measures how long a request on a new connection takes
// while 0, 100 and 500 idle keep-alive connections are open (goal: within 100 ms with 100 open).
// Each figure is over 50 new connections, each making one request.
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

using Clock = std::chrono::steady_clock;

namespace {

constexpr int kSamples = 50;

std::map<std::string, std::string> readEnv(const std::string& path)
{
    std::map<std::string, std::string> values;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    }
    return values;
}

} // namespace

int main()
{
    const std::string fixture = std::string("bash ") + ULMORA_BACKEND_FIXTURE;
    const std::string args = std::string(" ") + ULMORA_BACKEND_BINARY + " " + ULMORA_BENCH_ENV_FILE;
    if (std::system((fixture + " start" + args + " >/dev/null").c_str()) != 0) {
        std::fprintf(stderr, "could not start the local back end\n");
        return 1;
    }
    const std::string url = readEnv(ULMORA_BENCH_ENV_FILE)["SUPABASE_URL"];
    int status = 0;
    std::vector<std::unique_ptr<httplib::Client>> idle;
    for (const int open : {0, 100, 500}) {
        while (static_cast<int>(idle.size()) < open) {
            auto client = std::make_unique<httplib::Client>(url);
            client->set_keep_alive(true);
            if (!client->Get("/local/v1/confirmed")) {
                std::fprintf(stderr, "an idle connection could not be opened\n");
                status = 1;
                break;
            }
            idle.push_back(std::move(client));
        }
        std::vector<double> ms;
        for (int i = 0; i < kSamples; ++i) {
            const auto started = Clock::now();
            httplib::Client fresh(url);
            const auto reply = fresh.Get("/local/v1/confirmed");
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            if (!reply || reply->status != 200)
                status = 1;
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%3d idle connections open: new connection + request median %.2f ms, max %.2f ms\n", open,
                    ms[ms.size() / 2], ms.back());
        // Keep the idle connections alive (the service closes them after 5 idle seconds).
        for (auto& client : idle)
            client->Get("/local/v1/confirmed");
    }
    idle.clear();
    std::system((fixture + " stop" + args).c_str());
    return status;
}
