#pragma once

#include <QString>
#include <QtGlobal>

// The program's log file, for a maintainer to read when a landlord reports a failure: every message
// of the process (the program's categories from information up, Qt's own warnings) goes to
// `ulmora.log` in one folder, one line each with its UTC time, level and category, with secrets
// hidden (redactedForLog). The file is rotated: when it would pass its size it becomes
// `ulmora.1.log`, the older ones move up by one, and the oldest beyond the count is removed, so the
// log never holds more than files × fileBytes.
class DiagnosticsLog {
public:
    struct Limits {
        qint64 fileBytes = 2 * 1024 * 1024;
        int files = 4; // the current file included
    };

    static constexpr const char* kFileName = "ulmora.log";

    DiagnosticsLog() = delete;

    // From now on writes every message to the log in `folder` (made when missing), besides passing
    // it to the handler that was there before. False, and nothing installed, when the folder
    // cannot be written: the program then runs without its log.
    static bool install(const QString& folder, Limits limits);
    static bool install(const QString& folder);
    // Stops writing and gives the messages back to the handler that was there before.
    static void uninstall();

    // Where the program keeps its log: `Ulmora/logs` in the user's local application-data folder
    // (~/.local/share on Linux, %LOCALAPPDATA% on Windows).
    static QString defaultFolder();
};
