#pragma once

#include <QString>

// A log line with what must never reach a file hidden: access and refresh tokens, bearer headers,
// the values of passwords, keys, secrets and codes given with their names, e-mail addresses. Only
// the secret itself goes: the words around it stay, and so does a name followed by words rather
// than a value ("POST /auth/v1/token: answered 400", "Resetting the password: That code is
// invalid"). Record ids stay, so that a line still says which record failed.
QString redactedForLog(const QString& line);
