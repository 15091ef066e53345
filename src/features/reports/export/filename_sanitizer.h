#pragma once

#include <QString>

// A proposed file name made safe for Windows: the characters < > : " / \ | ? * and control characters
// become "_", the marks and overrides of text direction (U+200E, U+200F, U+061C, U+202A to U+202E,
// U+2066 to U+2069) go, trailing dots and spaces go, an empty name becomes "report", a name whose
// stem (the text before the first dot, without the spaces before that dot) is a reserved device
// name (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0 to COM9 and LPT0 to LPT9, also with the superscript
// digits ¹ ² ³, in any letter case) gets "_report" after the stem ("con" becomes "con_report",
// "CON.pdf" becomes "CON_report.pdf", "CON .pdf" becomes "CON_report .pdf"), and the name is cut to
// 200 UTF-16 code units.
QString sanitizeFileName(const QString& name);
