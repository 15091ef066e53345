#pragma once

#include <QWidget>

class AppButton;

// The white bar above the destination page. Its only control, right-aligned, asks the shell for the
// Rent destination: "Record Payment", or "Payment" when the bar is narrower than 480 pixels.
class DesktopTopBar : public QWidget {
    Q_OBJECT
public:
    explicit DesktopTopBar(QWidget* parent = nullptr);

    AppButton* recordPaymentButton() const { return m_button; }

    static constexpr int kNarrowWidth = 480;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AppButton* m_button;
};
