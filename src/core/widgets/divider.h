#pragma once

#include <QFrame>

// A thin horizontal line in the border colour between rows.
class Divider : public QFrame {
    Q_OBJECT
public:
    explicit Divider(QWidget* parent = nullptr);
};
