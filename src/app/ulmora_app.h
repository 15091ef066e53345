#pragma once

#include <QWidget>

// The application's main window. The gate and the pages are placed in it as they are built.
class UlmoraApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Ulmora";

    explicit UlmoraApp(QWidget* parent = nullptr);

    // Loads the bundled fonts into the application's font database; true when both loaded.
    static bool loadBundledFonts();
};
