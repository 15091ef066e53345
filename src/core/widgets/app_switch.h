#pragma once

#include <QAbstractButton>

// An on/off switch with its label at the left and the toggle at the right; the whole row toggles
// it. The toggle is in the primary colour when on.
class AppSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit AppSwitch(const QString& label, bool on = false, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
