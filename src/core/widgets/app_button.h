#pragma once

#include <QAbstractButton>

#include <functional>

class Spinner;

enum class AppButtonVariant {
    primary,   // filled in the primary colour
    secondary, // outlined: ink label, grey outline
};

// The shared button. Without an action it is disabled; while busy an 18-pixel spinner replaces
// the label and presses are ignored. With a symbol the symbol comes first and the label is cut
// with an ellipsis when too long. Full width stretches to the available width.
class AppButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(bool busy READ isBusy WRITE setBusy)
public:
    explicit AppButton(const QString& label, AppButtonVariant variant = AppButtonVariant::primary,
                       QWidget* parent = nullptr);

    // The action run by a press; an empty function disables the button.
    void setAction(std::function<void()> action);
    bool hasAction() const { return static_cast<bool>(m_action); }

    void setVariant(AppButtonVariant variant);
    AppButtonVariant variant() const { return m_variant; }

    // A symbol of the icon font by name; empty for none.
    void setSymbol(const QString& name);
    QString symbol() const { return m_symbol; }

    void setFullWidth(bool fullWidth);
    bool isFullWidth() const { return m_fullWidth; }

    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    static constexpr int kSpinnerSize = 18;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void onClicked();
    void updateSizePolicy();

    std::function<void()> m_action;
    AppButtonVariant m_variant;
    QString m_symbol;
    bool m_fullWidth = false;
    bool m_busy = false;
    bool m_hovered = false;
    Spinner* m_spinner;
};
