#pragma once

#include <QPushButton>

// A text button: the label in the primary colour, no fill, at least 44 pixels high.
class TextButton : public QPushButton {
    Q_OBJECT
public:
    explicit TextButton(const QString& label, QWidget* parent = nullptr);
};
