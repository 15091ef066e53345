#pragma once

#include <QColor>
#include <QWidget>

// A thin determinate progress bar: a rounded track in the border colour filled from the left to
// the given fraction (held within 0..1) in the bar's colour (primary unless set).
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(double fraction = 0, QWidget* parent = nullptr);

    void setFraction(double fraction);
    double fraction() const { return m_fraction; }

    void setBarColor(const QColor& color);

    QSize sizeHint() const override { return {120, 8}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_fraction = 0;
    QColor m_color;
};
