#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// A circular busy indicator: a rotating arc. It animates only while visible.
class Spinner : public QWidget {
    Q_OBJECT
public:
    explicit Spinner(int diameter = 32, QWidget* parent = nullptr);

    void setColor(const QColor& color);
    QColor color() const { return m_color; }
    int diameter() const { return m_diameter; }

    QSize sizeHint() const override { return {m_diameter, m_diameter}; }

    // Tests switch the animation off; the arc is then drawn still.
    static void setAnimationsEnabled(bool enabled);
    static bool animationsEnabled();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_diameter;
    QColor m_color;
    qreal m_angle = 0;
    QVariantAnimation* m_animation;
};
