#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ulmora::backend {

// An error the database reported for a statement (the connection is still usable).
class PgError : public std::runtime_error {
public:
    PgError(std::string sqlstate, std::string message, std::string detail, std::string hint);
    const std::string& sqlstate() const { return m_sqlstate; }
    const std::string& detail() const { return m_detail; }
    const std::string& hint() const { return m_hint; }

private:
    std::string m_sqlstate;
    std::string m_detail;
    std::string m_hint;
};

// The database cannot be reached (refused, lost, or every connection busy for too long).
class PgUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using PgParam = std::optional<std::string>; // nullopt is SQL NULL

class PgResult {
public:
    explicit PgResult(PGresult* result)
        : m_result(result, &PQclear)
    {
    }
    int rows() const { return PQntuples(m_result.get()); }
    bool isNull(int row, int column) const { return PQgetisnull(m_result.get(), row, column) != 0; }
    std::string text(int row, int column) const;
    std::optional<std::string> optionalText(int row, int column) const;
    PGresult* raw() const { return m_result.get(); }
    long affectedRows() const;

private:
    std::unique_ptr<PGresult, void (*)(PGresult*)> m_result;
};

class PgConnection {
public:
    explicit PgConnection(PGconn* conn)
        : m_conn(conn)
    {
    }
    ~PgConnection();
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    // Runs one statement with text parameters ($1, $2, ...); throws PgError or PgUnavailable.
    PgResult exec(const std::string& sql, const std::vector<PgParam>& params = {});
    bool healthy() const;
    bool idleOutsideTransaction() const;

private:
    PGconn* m_conn;
};

// A fixed-size set of connections shared by the request threads. Broken connections are
// dropped and replaced on the next acquire, so the service recovers when the database returns.
class PgConnectionPool {
public:
    class Lease {
    public:
        Lease(PgConnectionPool* pool, std::unique_ptr<PgConnection> connection);
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        ~Lease();
        PgConnection& operator*() { return *m_connection; }
        PgConnection* operator->() { return m_connection.get(); }

    private:
        PgConnectionPool* m_pool;
        std::unique_ptr<PgConnection> m_connection;
    };

    PgConnectionPool(std::string conninfo, int size, std::chrono::milliseconds waitLimit = std::chrono::seconds(10));

    Lease acquire();

private:
    void release(std::unique_ptr<PgConnection> connection);
    std::unique_ptr<PgConnection> connect();

    std::string m_conninfo;
    int m_size;
    std::chrono::milliseconds m_waitLimit;
    std::mutex m_mutex;
    std::condition_variable m_available;
    std::vector<std::unique_ptr<PgConnection>> m_idle;
    int m_open = 0;
};

// A leased connection with a transaction begun by `begin` (BEGIN, or BEGIN with its modes). The
// transaction is rolled back when the lease goes back to the pool still inside it.
PgConnectionPool::Lease beginTransaction(PgConnectionPool& pool, const char* begin = "begin");

// Runs `work` inside BEGIN ... COMMIT on one leased connection; rolls back when it throws.
template <class Work>
auto inTransaction(PgConnectionPool& pool, Work&& work)
{
    auto lease = beginTransaction(pool);
    if constexpr (std::is_void_v<decltype(work(*lease))>) {
        work(*lease);
        lease->exec("commit");
    } else {
        auto result = work(*lease);
        lease->exec("commit");
        return result;
    }
}

} // namespace ulmora::backend
