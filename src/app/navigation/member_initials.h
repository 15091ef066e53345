#pragma once

#include <QString>

// The initials of the member badge: "?" for a blank name, the first character of a one-word name,
// else the first characters of the first two words, upper-cased.
QString initialsFor(const QString& name);
