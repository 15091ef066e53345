#pragma once

#include <QFrame>

// A thin horizontal line in the border colour, between the rows of a list or the parts of a card.
class Divider : public QFrame {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
};
