#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Symbols of the bundled Material Icons font, looked up by their ligature name ("apartment",
// "calendar_today", "more_vert", ...). The font comes from the application resource; nothing is
// read from disk.
class Icons {
public:
    // The icon font at the given pixel size.
    static QFont font(int pixelSize);

    // True when the font has a symbol of that name.
    static bool has(const QString& name);

    // Paints the symbol centred in the rectangle, as large as the rectangle's smaller side.
    static void paint(QPainter& painter, const QRectF& rect, const QString& name, const QColor& color);

    static QPixmap pixmap(const QString& name, const QColor& color, int size, qreal devicePixelRatio = 1.0);

    // An icon drawn in one colour at every size.
    static QIcon icon(const QString& name, const QColor& color);

private:
    static QString family();
};
