#pragma once

#include "core/widgets/accessible_press.h"

#include <QWidget>

#include <functional>

// A row of a list that the user can press (a tenant, a needs-attention item): a pointing cursor, a
// light highlight on hover and press, and its tap action on a click or on Space or Enter. Without a
// tap action it is a plain row.
class PressableRow : public QWidget, public AccessiblePress {
    Q_OBJECT
public:
    explicit PressableRow(QWidget* parent = nullptr);

    void setTapAction(std::function<void()> action);
    bool isTappable() const { return static_cast<bool>(m_tapAction); }

    bool isPressable() const override { return isTappable(); }
    void press() override { tap(); }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void tap();

    std::function<void()> m_tapAction;
    bool m_hovered = false;
    bool m_pressed = false;
};
