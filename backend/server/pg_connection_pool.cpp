#include "pg_connection_pool.h"

namespace ulmora::backend {

namespace {

std::string field(const PGresult* result, int code)
{
    const char* value = PQresultErrorField(result, code);
    return value ? value : "";
}

} // namespace

PgError::PgError(std::string sqlstate, std::string message, std::string detail, std::string hint)
    : std::runtime_error(std::move(message))
    , m_sqlstate(std::move(sqlstate))
    , m_detail(std::move(detail))
    , m_hint(std::move(hint))
{
}

std::string PgResult::text(int row, int column) const
{
    return std::string(PQgetvalue(m_result.get(), row, column),
                       static_cast<std::size_t>(PQgetlength(m_result.get(), row, column)));
}

std::optional<std::string> PgResult::optionalText(int row, int column) const
{
    if (isNull(row, column))
        return std::nullopt;
    return text(row, column);
}

long PgResult::affectedRows() const
{
    const char* count = PQcmdTuples(m_result.get());
    return count && *count ? std::stol(count) : 0;
}

PgConnection::~PgConnection()
{
    PQfinish(m_conn);
}

bool PgConnection::healthy() const
{
    return PQstatus(m_conn) == CONNECTION_OK;
}

bool PgConnection::idleOutsideTransaction() const
{
    return PQtransactionStatus(m_conn) == PQTRANS_IDLE;
}

PgResult PgConnection::exec(const std::string& sql, const std::vector<PgParam>& params)
{
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params)
        values.push_back(p ? p->c_str() : nullptr);
    PgResult result(PQexecParams(m_conn, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
                                 nullptr, 0));
    const ExecStatusType status = result.raw() ? PQresultStatus(result.raw()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return result;
    if (!healthy() || !result.raw() || field(result.raw(), PG_DIAG_SQLSTATE).empty() ||
        field(result.raw(), PG_DIAG_SQLSTATE).rfind("08", 0) == 0 ||
        field(result.raw(), PG_DIAG_SQLSTATE).rfind("57P", 0) == 0)
        throw PgUnavailable(PQerrorMessage(m_conn));
    throw PgError(field(result.raw(), PG_DIAG_SQLSTATE), field(result.raw(), PG_DIAG_MESSAGE_PRIMARY),
                  field(result.raw(), PG_DIAG_MESSAGE_DETAIL), field(result.raw(), PG_DIAG_MESSAGE_HINT));
}

PgConnectionPool::Lease::Lease(PgConnectionPool* pool, std::unique_ptr<PgConnection> connection)
    : m_pool(pool)
    , m_connection(std::move(connection))
{
}

PgConnectionPool::Lease::Lease(Lease&& other) noexcept
    : m_pool(other.m_pool)
    , m_connection(std::move(other.m_connection))
{
}

PgConnectionPool::Lease& PgConnectionPool::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        if (m_connection)
            m_pool->release(std::move(m_connection));
        m_pool = other.m_pool;
        m_connection = std::move(other.m_connection);
    }
    return *this;
}

PgConnectionPool::Lease::~Lease()
{
    if (m_connection)
        m_pool->release(std::move(m_connection));
}

PgConnectionPool::PgConnectionPool(std::string conninfo, int size, std::chrono::milliseconds waitLimit)
    : m_conninfo(std::move(conninfo))
    , m_size(size)
    , m_waitLimit(waitLimit)
{
}

std::unique_ptr<PgConnection> PgConnectionPool::connect()
{
    // Records are written from the ISO style of dates and times (record_json.h).
    const char* keys[] = {"dbname", "options", "application_name", "connect_timeout", nullptr};
    const char* values[] = {m_conninfo.c_str(), "-c TimeZone=UTC -c DateStyle=ISO,MDY -c statement_timeout=30000",
                            "ulmora-backend", "5", nullptr};
    auto connection = std::make_unique<PgConnection>(PQconnectdbParams(keys, values, 1));
    if (!connection->healthy())
        throw PgUnavailable("could not connect to the database");
    return connection;
}

PgConnectionPool::Lease PgConnectionPool::acquire()
{
    std::unique_lock lock(m_mutex);
    if (!m_available.wait_for(lock, m_waitLimit, [&] { return !m_idle.empty() || m_open < m_size; }))
        throw PgUnavailable("every database connection is busy");
    if (!m_idle.empty()) {
        auto connection = std::move(m_idle.back());
        m_idle.pop_back();
        return Lease(this, std::move(connection));
    }
    ++m_open;
    lock.unlock();
    try {
        return Lease(this, connect());
    } catch (...) {
        lock.lock();
        --m_open;
        m_available.notify_one();
        throw;
    }
}

void PgConnectionPool::release(std::unique_ptr<PgConnection> connection)
{
    if (connection->healthy() && !connection->idleOutsideTransaction()) {
        try {
            connection->exec("rollback");
        } catch (const std::exception&) {
        }
    }
    const bool keep = connection->healthy() && connection->idleOutsideTransaction();
    if (!keep)
        connection.reset();
    std::lock_guard lock(m_mutex);
    if (keep)
        m_idle.push_back(std::move(connection));
    else
        --m_open;
    m_available.notify_one();
}

PgConnectionPool::Lease beginTransaction(PgConnectionPool& pool, const char* begin)
{
    auto lease = pool.acquire();
    try {
        lease->exec(begin);
    } catch (const PgUnavailable&) {
        // An idle connection may have been cut while the database restarted: try a fresh one.
        lease = pool.acquire();
        lease->exec(begin);
    }
    return lease;
}

} // namespace ulmora::backend
