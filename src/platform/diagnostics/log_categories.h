#pragma once

#include <QLoggingCategory>

// The program's logging categories; their lines go to the log file (DiagnosticsLog).
Q_DECLARE_LOGGING_CATEGORY(ulmoraApp)      // the program's start and end
Q_DECLARE_LOGGING_CATEGORY(ulmoraBackend)  // requests the back end refused, connections that broke, the session
Q_DECLARE_LOGGING_CATEGORY(ulmoraFailures) // failures a page or dialog caught, with what it showed for them
