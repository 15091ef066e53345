#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// A count in a summary strip: a small square tile holding the symbol in the tile's colour on a
// 10 % tint of it, beside the value in bold above its caption.
class StatTile : public QWidget {
    Q_OBJECT
public:
    StatTile(const QString& symbol, const QString& value, const QString& caption, const QColor& tileColor,
             QWidget* parent = nullptr);

    QString value() const;
    QString caption() const;
    QString symbol() const { return m_symbol; }
    QColor tileColor() const { return m_color; }

private:
    QString m_symbol;
    QColor m_color;
    QLabel* m_value;
    QLabel* m_caption;
};
