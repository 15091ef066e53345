#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Another service of the run's local back end, on the same database, secret, key and settings, that
// answers a read with at most `maxRows` rows (0: no cap). A session of one service is good on the
// other. It stops when this object goes. `poolSize` database connections serve its requests; its log
// goes to `logFile` when one is named, else to this process's standard error. `flags` are further
// flags of the service, over the back end's own (a test's own limits, say).
class CappedService {
public:
    explicit CappedService(int maxRows, int poolSize = 4, const QString& logFile = {}, const QStringList& flags = {});
    ~CappedService();
    CappedService(const CappedService&) = delete;
    CappedService& operator=(const CappedService&) = delete;

    QString url() const { return m_url; }
    int maxRows() const { return m_maxRows; }
    qint64 processId() const { return m_process->processId(); }

private:
    int m_maxRows;
    std::unique_ptr<QProcess> m_process;
    QString m_url;
};
