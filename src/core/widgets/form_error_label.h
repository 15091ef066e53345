#pragma once

#include <QLabel>

// A form's error above its fields (a save that failed): word-wrapped text in the error colour,
// hidden while there is none.
class FormErrorLabel : public QLabel {
    Q_OBJECT
public:
    explicit FormErrorLabel(QWidget* parent = nullptr);

    // An empty text hides the label.
    void setError(const QString& error);
};
