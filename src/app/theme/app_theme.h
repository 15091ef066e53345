#pragma once

#include <QPalette>
#include <QString>

class QApplication;

// The one light theme of the application: palette, style sheet, style and locale.
class AppTheme {
public:
    // The light colour scheme as a Qt palette: primary selection, white surfaces, the page colour
    // behind pages, ink text, faint placeholders.
    static QPalette light();

    // The application style sheet generated from the palette roles.
    static QString styleSheet();

    // Gives the application the style, palette, style sheet and the en-US locale. Idempotent.
    static void apply(QApplication& app);
};
