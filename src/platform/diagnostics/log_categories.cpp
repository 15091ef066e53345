#include "platform/diagnostics/log_categories.h"

// Information and above: what a maintainer needs to follow a reported failure, without the detail of
// every successful request.
Q_LOGGING_CATEGORY(ulmoraApp, "ulmora.app", QtInfoMsg)
Q_LOGGING_CATEGORY(ulmoraBackend, "ulmora.backend", QtInfoMsg)
Q_LOGGING_CATEGORY(ulmoraFailures, "ulmora.failures", QtInfoMsg)
