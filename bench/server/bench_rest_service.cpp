// Starts a throw-away local back end, seeds one workspace with 50 properties and 200 units
// (each with a tenancy), then measures
//   1. the median and p95 latency of GET properties?select=*,units(*,tenancies(*)) through the
//      service, against the same SQL (same role, claims and transaction) sent over libpq;
//   2. requests per second with 8 concurrent clients on loopback, and their errors.
#include "bench_backend.h"
#include "pg_connection_pool.h"
#include "record_json.h"
#include "rest_query.h"
#include "rest_sql_builder.h"
#include "schema_catalog.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

using namespace ulmora::backend;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kWarmUp = 30;
constexpr int kSamples = 400;
constexpr int kClients = 8;
constexpr int kRequestsPerClient = 250;

// Takes the samples by value, so sorting leaves the caller's list in the order measured. The rank
// is rounded to the nearest sample, not interpolated: of 400 samples, p 0.5 gives index 200 (0.5 *
// 399 + 0.5) and p 0.95 gives 379 (379.55 cut off). The list must not be empty, because size() - 1
// would wrap around.
double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[index];
}

} // namespace

int main()
{
    // Declared outside the try block, so the clients and connection pools made inside it are gone
    // before the destructor stops the back end.
    const BenchBackend backend;
    if (!backend.started())
        return 1;
    // A copy of the settings, not const, because operator[] below needs a map it may add to; a
    // missing key reads as an empty string.
    auto env = backend.settings();
    int status = 0;
    try {
        const std::string url = env["SUPABASE_URL"];
        const std::string key = env["SUPABASE_PUBLISHABLE_KEY"];
        httplib::Client autoConfirm(env["SUPABASE_URL_AUTO_CONFIRM"]);
        // The answer to the sign-up has to carry a session already: the access token and the user
        // id are read from it without a separate sign-in.
        const auto signUp =
            autoConfirm.Post("/auth/v1/signup", {{"apikey", key}},
                             R"({"email":"bench@example.test","password":"bench secret"})", "application/json");
        const auto session = nlohmann::json::parse(signUp->body);
        const std::string token = session["access_token"].get<std::string>();
        const std::string userId = session["user"]["id"].get<std::string>();
        httplib::Headers headers{{"apikey", key}, {"Authorization", "Bearer " + token}};
        httplib::Client client(url);
        client.set_keep_alive(true);
        const auto workspace = nlohmann::json::parse(
            client
                .Post("/rest/v1/rpc/bootstrap_workspace", headers, R"({"workspace_name":"Bench"})", "application/json")
                ->body);
        const std::string workspaceId = workspace["id"].get<std::string>();

        PgConnectionPool superuser(env["DATABASE_URL"], 1);
        {
            auto lease = superuser.acquire();
            // One statement seeds it all: 50 properties times 4 units give 200 units, and
            // row_number() pairs them one to one with 200 tenants for 200 tenancies. The later
            // steps read the ids from the "returning" lists, because parts of one statement do not
            // see each other's new rows in the tables.
            lease->exec(
                "with p as (insert into public.properties (workspace_id, name, location) "
                "  select $1::uuid, 'Property ' || g, 'Street ' || g from generate_series(1, 50) g returning id), "
                "u as (insert into public.units (workspace_id, property_id, label, monthly_rent_minor_units) "
                "  select $1::uuid, p.id, 'Unit ' || g, 1500000 from p, generate_series(1, 4) g returning id), "
                "t as (insert into public.tenants (workspace_id, full_name) "
                "  select $1::uuid, 'Tenant ' || g from generate_series(1, 200) g returning id), "
                "pairs as (select u.id as unit_id, t.id as tenant_id from "
                "  (select id, row_number() over () r from u) u join (select id, row_number() over () r from t) t "
                "using (r)) "
                "insert into public.tenancies (workspace_id, unit_id, tenant_id, start_date, agreed_rent_minor_units) "
                "select $1::uuid, unit_id, tenant_id, date '2025-01-01', 1450000 from pairs",
                {workspaceId});
        }

        const std::string select = "*,units(*,tenancies(*))";
        const std::string path = "/rest/v1/properties?select=" + httplib::detail::encode_query_param(select) +
                                 "&workspace_id=eq." + workspaceId + "&order=created_at.desc.nullslast";

        // The SQL the service runs for this request, sent straight over libpq.
        PgConnectionPool direct(env["DATABASE_URL"], 1);
        SchemaCatalog catalog(direct);
        // The same three parameters as in the path above, here not URL-encoded. Change both
        // together, or the two sides time different queries.
        RestQuery query = parseRestQuery(
            {{"select", select}, {"workspace_id", "eq." + workspaceId}, {"order", "created_at.desc.nullslast"}});
        // The path names no limit, so it is set by hand here; 50 properties stay far below 1,000
        // and nothing is cut off.
        query.limit = 1000;
        const auto snapshot = catalog.current();
        const BuiltStatement statement = RestSqlBuilder(*snapshot).read("properties", query);
        const std::string claims = nlohmann::json{{"sub", userId}, {"role", "authenticated"}}.dump();
        // Four round trips on one lease, because they must share a session. The `true` in
        // set_config keeps the role and claims to the current transaction: they have to come after
        // "begin", and "commit" drops them, so each run starts again from the connection's own
        // role.
        auto runDirect = [&] {
            auto lease = direct.acquire();
            lease->exec("begin");
            lease->exec("select set_config('role', 'authenticated', true), set_config('request.jwt.claims', $1, true)",
                        {claims});
            PgResult result = lease->exec(statement.sql, statement.params);
            lease->exec("commit");
            return result;
        };

        std::size_t bodySize = 0;
        // Writes bodySize without a lock, so only the main thread may call it; the client threads
        // below send their requests themselves.
        auto runService = [&](httplib::Client& c) {
            const auto reply = c.Get(path.c_str(), headers);
            if (!reply || reply->status != 200)
                return false;
            bodySize = reply->body.size();
            return true;
        };

        std::vector<double> directMs, serviceMs;
        for (int i = 0; i < kWarmUp; ++i) {
            runDirect();
            runService(client);
        }
        // The answer's text as the service writes it from the same rows (not timed).
        const std::size_t directSize = recordArrayJson(runDirect(), statement.recordSeparator).size();
        // The two sides take turns, so a slow spell of the machine falls on both medians and not
        // on one of them.
        for (int i = 0; i < kSamples; ++i) {
            auto start = Clock::now();
            runDirect();
            directMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            start = Clock::now();
            // A failed request may return early and would pull the median down, so it ends the
            // benchmark instead of being counted.
            if (!runService(client))
                throw std::runtime_error("a service request failed");
            serviceMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        }

        std::atomic<int> errors{0};
        const auto started = Clock::now();
        std::vector<std::thread> threads;
        // The threads capture local variables by reference, which holds because they are joined
        // before this block ends. Each has a client of its own, so the requests overlap instead of
        // queueing for one connection.
        for (int c = 0; c < kClients; ++c)
            threads.emplace_back([&] {
                httplib::Client own(url);
                own.set_keep_alive(true);
                for (int i = 0; i < kRequestsPerClient; ++i) {
                    const auto reply = own.Get(path.c_str(), headers);
                    // Failures are counted here and the client carries on, unlike in the timed
                    // loop above; the counter is atomic because all the threads share it.
                    if (!reply || reply->status != 200)
                        ++errors;
                }
            });
        for (auto& t : threads)
            t.join();
        // Read after the last join, so the time covers starting the threads, opening their
        // connections and waiting for the slowest client.
        const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

        const double directMedian = percentile(directMs, 0.5);
        const double serviceMedian = percentile(serviceMs, 0.5);
        std::printf("payload: %zu bytes through the service, %zu bytes direct (50 properties, 200 units)\n", bodySize,
                    directSize);
        std::printf("direct SQL over libpq : median %.3f ms, p95 %.3f ms\n", directMedian, percentile(directMs, 0.95));
        std::printf("through the service   : median %.3f ms, p95 %.3f ms\n", serviceMedian,
                    percentile(serviceMs, 0.95));
        // For example, 3 ms through the service against 2 ms direct prints 1.50x, just within the
        // goal.
        std::printf("service / direct      : %.2fx at the median (goal: at most 1.5x)\n", serviceMedian / directMedian);
        std::printf("%d concurrent clients : %d requests in %.2f s = %.0f requests/s, %d errors\n", kClients,
                    kClients * kRequestsPerClient, seconds, kClients * kRequestsPerClient / seconds, errors.load());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "benchmark failed: %s\n", error.what());
        status = 1;
    }
    return status;
}
