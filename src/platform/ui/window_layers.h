#pragma once

#include <QWidget>

class Navigator;
class OverlayHost;
class QStackedWidget;
class SnackBarHost;

// The content of the main window, in three layers from bottom to top: the pages of the navigator
// (the home page and every pushed page, covering the whole window), the snack bar, and the
// overlays (dialogs, sheets and pickers on their scrims). The snack bar belongs to the window, not
// to a page, so a lasting notice outlives the page that raised it.
class WindowLayers : public QWidget {
    Q_OBJECT
public:
    explicit WindowLayers(QWidget* parent = nullptr);
    ~WindowLayers() override;

    Navigator* navigator() const { return m_navigator; }
    SnackBarHost* snackBars() const { return m_snackBars; }
    OverlayHost* overlays() const { return m_overlays; }
    QStackedWidget* pageLayer() const { return m_pages; }

    // The layers of the window that holds `widget`; nullptr when it is in none.
    static WindowLayers* of(const QWidget* widget);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QStackedWidget* m_pages = nullptr;
    SnackBarHost* m_snackBars = nullptr;
    OverlayHost* m_overlays = nullptr;
    Navigator* m_navigator = nullptr;
};
