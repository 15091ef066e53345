#include "platform/diagnostics/diagnostics_log.h"

#include "platform/clock/clock.h"
#include "platform/diagnostics/log_redaction.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QMutexLocker>
#include <QStandardPaths>

namespace {

struct LogState {
    QMutex mutex;
    QFile file;
    qint64 fileBytes = 0; // what the current file holds, kept rather than asked of the file each line
    QString folder;
    DiagnosticsLog::Limits limits;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogState& logState()
{
    static LogState state;
    return state;
}

// A message written while a message is being written (a warning of the file itself) goes to the
// previous handler only, instead of waiting on the lock this thread holds.
thread_local bool writingLine = false;

QString pathOf(const LogState& state, int index)
{
    const QString name =
        index == 0 ? QString::fromLatin1(DiagnosticsLog::kFileName) : QStringLiteral("ulmora.%1.log").arg(index);
    return QDir(state.folder).filePath(name);
}

char levelOf(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return 'D';
    case QtInfoMsg:
        return 'I';
    case QtWarningMsg:
        return 'W';
    case QtCriticalMsg:
        return 'C';
    case QtFatalMsg:
        return 'F';
    }
    return '?';
}

QByteArray lineOf(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QString category = context.category ? QString::fromUtf8(context.category) : QStringLiteral("default");
    QString line = Clock::nowUtc().toString(Qt::ISODateWithMs) + QLatin1Char(' ') + QLatin1Char(levelOf(type)) +
                   QLatin1Char(' ') + category + QStringLiteral(": ") + redactedForLog(message);
    line.replace(QLatin1Char('\n'), QStringLiteral("\n    "));
    line += QLatin1Char('\n');
    return line.toUtf8();
}

bool openCurrent(LogState& state)
{
    state.file.setFileName(pathOf(state, 0));
    if (!state.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    state.fileBytes = state.file.size();
    return true;
}

void rotate(LogState& state)
{
    state.file.close();
    QFile::remove(pathOf(state, state.limits.files - 1));
    for (int index = state.limits.files - 2; index >= 0; --index)
        QFile::rename(pathOf(state, index), pathOf(state, index + 1));
    openCurrent(state);
}

void write(LogState& state, const QByteArray& line)
{
    if (!state.file.isOpen())
        return;
    if (state.fileBytes > 0 && state.fileBytes + line.size() > state.limits.fileBytes)
        rotate(state);
    if (!state.file.isOpen())
        return;
    state.file.write(line);
    state.file.flush();
    state.fileBytes += line.size();
}

void handleMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogState& state = logState();
    if (!writingLine) {
        writingLine = true;
        const QByteArray line = lineOf(type, context, message);
        {
            QMutexLocker lock(&state.mutex);
            write(state, line);
        }
        writingLine = false;
    }
    if (state.previous)
        state.previous(type, context, message);
}

} // namespace

bool DiagnosticsLog::install(const QString& folder, Limits limits)
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    if (state.installed || limits.files < 1 || limits.fileBytes < 1 || !QDir().mkpath(folder))
        return false;
    state.folder = folder;
    state.limits = limits;
    if (!openCurrent(state))
        return false;
    state.installed = true;
    state.previous = qInstallMessageHandler(&handleMessage);
    return true;
}

bool DiagnosticsLog::install(const QString& folder)
{
    return install(folder, Limits{});
}

void DiagnosticsLog::uninstall()
{
    LogState& state = logState();
    QMutexLocker lock(&state.mutex);
    if (!state.installed)
        return;
    qInstallMessageHandler(state.previous);
    state.previous = nullptr;
    state.file.close();
    state.installed = false;
}

QString DiagnosticsLog::defaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Ulmora/logs"));
}
