#pragma once

#include <QLabel>

// The failure at the top of a form, in the error colour; hidden while there is none.
class FormErrorLabel : public QLabel {
    Q_OBJECT
public:
    explicit FormErrorLabel(QWidget* parent = nullptr);

    // An empty message hides the label.
    void setMessage(const QString& message);
    QString message() const { return text(); }
};
