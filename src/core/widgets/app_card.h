#pragma once

#include "core/widgets/accessible_press.h"

#include <QFrame>

#include <functional>

class QVBoxLayout;

// The shared card: a white panel with a 1-pixel border, 12-pixel corners and a soft painted shadow,
// holding its content inside the given spacing. With a tap action the whole card is pressable;
// the hover and press highlight stay inside the rounded corners.
class AppCard : public QFrame, public AccessiblePress {
    Q_OBJECT
public:
    explicit AppCard(QWidget* parent = nullptr, int spacing = 16);

    // The content goes here.
    QVBoxLayout* contentLayout() const { return m_layout; }

    void setSpacing(int spacing);
    int spacing() const { return m_spacing; }

    // An empty function makes the card not pressable.
    void setTapAction(std::function<void()> action);
    bool isTappable() const { return static_cast<bool>(m_tapAction); }

    bool isPressable() const override { return isTappable(); }
    void press() override { tap(); }

    // Room the shadow takes around the panel.
    static constexpr int kShadow = 4;

Q_SIGNALS:
    void tapped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void tap();
    QRectF panelRect() const;

    QVBoxLayout* m_layout;
    int m_spacing;
    std::function<void()> m_tapAction;
    bool m_pressed = false;
    bool m_hovered = false;
};
