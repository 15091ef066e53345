#pragma once

#include <QString>

// A log line with what must never reach a file hidden: access and refresh tokens, bearer headers,
// passwords and keys given as name and value, e-mail addresses. Record ids stay, so that a line
// still says which record failed.
QString redactedForLog(const QString& line);
