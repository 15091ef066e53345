#pragma once

#include <QWidget>

#include <memory>

class Navigator;
class WindowLayers;

// The application's main window: the light theme, the en-US locale, and the window's layers
// (pages of the navigator, snack bar, overlays). The first page is given with setHome.
class UlmoraApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Ulmora";

    explicit UlmoraApp(QWidget* parent = nullptr);
    // Closing the program: the window's pages and dialogs go, the back-end calls still in flight
    // are aborted and answers already queued are delivered, so every piece of their work ends here
    // (none resumes a page) instead of being left suspended.
    ~UlmoraApp() override;

    // The application as the program runs it: the window with the authentication gate as its home.
    static std::unique_ptr<UlmoraApp> build();

    // Loads the bundled fonts into the application's font database and makes the script faces the
    // application font's fallbacks; true when every face loaded.
    static bool loadBundledFonts();

    // The first route of the navigator; the window owns it.
    void setHome(QWidget* home);

    Navigator* navigator() const;
    WindowLayers* layers() const { return m_layers; }

private:
    WindowLayers* m_layers;
};
