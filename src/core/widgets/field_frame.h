#pragma once

#include <QWidget>

// The box of an input: field fill, 8-pixel corners, a border-coloured outline, a primary outline
// 1.5 pixels wide while focused and an error-coloured outline while in error.
class FieldFrame : public QWidget {
    Q_OBJECT
public:
    explicit FieldFrame(QWidget* parent = nullptr);

    void setFocused(bool focused);
    bool isFocused() const { return m_focused; }
    void setError(bool error);
    bool hasError() const { return m_error; }

    static constexpr int kHeight = 48;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool m_focused = false;
    bool m_error = false;
};
