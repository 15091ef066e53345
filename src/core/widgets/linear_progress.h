#pragma once

#include <QColor>
#include <QWidget>

// A thin determinate progress bar: a pale grey track filled from the left to the value in one
// colour. The value is kept as given; only the painting holds it within 0..1.
class LinearProgress : public QWidget {
    Q_OBJECT
public:
    explicit LinearProgress(double value = 0, const QColor& color = {}, QWidget* parent = nullptr,
                            int thickness = 8);

    void setValue(double value);
    double value() const { return m_value; }
    // The filled share, held within 0..1 (0 for a value that is not a number).
    double filled() const;

    void setColor(const QColor& color);
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
    QColor m_color;
    int m_thickness;
};
