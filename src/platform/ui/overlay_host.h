#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

class Overlay;

// The window's overlay layer: every open overlay sits on its own scrim, the newest on top.
// While an overlay is open the keyboard focus stays inside the top one.
class OverlayHost : public QWidget {
    Q_OBJECT
public:
    explicit OverlayHost(QWidget* parent = nullptr);
    ~OverlayHost() override;

    // Puts the overlay on a new scrim above the others and gives it the focus. Returns the scrim,
    // which owns the overlay.
    QWidget* open(Overlay* overlay);

    // Takes a scrim off the layer (hidden at once; the caller deletes it).
    void close(QWidget* scrim);

    Overlay* topOverlay() const;
    bool isEmpty() const { return m_scrims.empty(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateFilter();

    std::vector<QPointer<QWidget>> m_scrims;
    bool m_filtering = false;
};
