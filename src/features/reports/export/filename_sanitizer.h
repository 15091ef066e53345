#pragma once

#include <QString>

// A proposed file name made safe for Windows: the characters < > : " / \ | ? * and control characters
// become "_", trailing dots and spaces go, an empty name becomes "report", a name whose stem (the text
// before the first dot) is a reserved device name gets "_report" after the stem ("con" becomes
// "con_report", "CON.pdf" becomes "CON_report.pdf"), and the name is cut to 200 UTF-16 code units.
QString sanitizeFileName(const QString& name);
