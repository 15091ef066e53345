#include "core/widgets/elided_label.h"

#include <QPainter>

QString elideToWidth(const QFontMetrics& metrics, const QString& text, int width)
{
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    return metrics.elidedText(text, Qt::ElideRight, qMax(0, width));
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent)
    : MeasuredLabel(text, parent)
{
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setTextFormat(Qt::PlainText);
}

QString ElidedLabel::shownText() const
{
    const QRect area = contentsRect();
    return elideToWidth(fontMetrics(), text(), area.width());
}

QSize ElidedLabel::minimumSizeHint() const
{
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), MeasuredLabel::minimumSizeHint().height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    p.setFont(font());
    p.drawText(contentsRect(), static_cast<int>(alignment() | Qt::TextSingleLine), shownText());
}
