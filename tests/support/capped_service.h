#pragma once

#include <QProcess>
#include <QString>

#include <memory>

// Another service of the run's local back end, on the same database, secret and key, that answers
// a read with at most `maxRows` rows (0: no cap). A session of one service is good on the other.
// It stops when this object goes. `poolSize` database connections serve its requests; its log goes
// to `logFile` when one is named, else to this process's standard error.
class CappedService {
public:
    explicit CappedService(int maxRows, int poolSize = 4, const QString& logFile = {});
    ~CappedService();
    CappedService(const CappedService&) = delete;
    CappedService& operator=(const CappedService&) = delete;

    QString url() const { return m_url; }
    int maxRows() const { return m_maxRows; }

private:
    int m_maxRows;
    std::unique_ptr<QProcess> m_process;
    QString m_url;
};
