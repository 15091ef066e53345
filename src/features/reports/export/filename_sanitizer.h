#pragma once

#include <QString>

// A proposed file name made safe for Windows: the characters < > : " / \ | ? * and control characters
// become "_", trailing dots and spaces go, an empty name becomes "report", a reserved device name (the
// whole name, e.g. "con") gets "_report" appended, and the name is cut to 200 UTF-16 code units.
QString sanitizeFileName(const QString& name);
