#pragma once

#include <QLabel>

// The title of a card's section: semi-bold, larger than body text, on a row of its own.
class AppSectionHeader : public QLabel {
    Q_OBJECT
public:
    explicit AppSectionHeader(const QString& title, QWidget* parent = nullptr);
};
