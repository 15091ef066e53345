#pragma once

#include <QScrollArea>

class QVBoxLayout;

// A vertically scrolling column at most `maxWidth` pixels wide, centred in the space it has.
class MaxWidthColumn : public QScrollArea {
    Q_OBJECT
public:
    explicit MaxWidthColumn(int maxWidth, QWidget* parent = nullptr, int padding = 24);

    // The column's content goes here.
    QVBoxLayout* columnLayout() const { return m_column; }
    QWidget* column() const { return m_inner; }

private:
    QWidget* m_inner;
    QVBoxLayout* m_column;
};
