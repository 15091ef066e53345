#include "core/widgets/measured_label.h"

#include <QEvent>

MeasuredLabel::MeasuredLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
}

MeasuredLabel::Measure MeasuredLabel::measure() const
{
    Measure of;
    of.text = text();
    of.font = font();
    of.contents = contentsMargins();
    of.minimum = minimumSize();
    of.maximumWidth = maximumWidth();
    of.margin = margin();
    of.indent = indent();
    of.frameWidth = frameWidth();
    of.alignment = int(alignment());
    of.format = int(textFormat());
    of.interaction = int(textInteractionFlags());
    of.direction = int(layoutDirection());
    of.wordWrap = wordWrap();
    return of;
}

bool MeasuredLabel::measurable() const
{
    return !text().isEmpty() && !buddy();
}

int MeasuredLabel::heightForWidth(int width) const
{
    if (!measurable())
        return QLabel::heightForWidth(width);
    const Measure of = measure();
    if (!(of == m_heightsOf)) {
        m_heightsOf = of;
        m_heights.fill({});
    }
    for (const Height& known : m_heights) {
        if (known.width == width)
            return known.height;
    }
    const int height = QLabel::heightForWidth(width);
    m_heights[m_nextHeight] = {width, height};
    m_nextHeight = (m_nextHeight + 1) % m_heights.size();
    return height;
}

QSize MeasuredLabel::sizeHint() const
{
    minimumSizeHint();
    return m_hasHints ? m_sizeHint : QLabel::sizeHint();
}

QSize MeasuredLabel::minimumSizeHint() const
{
    ensurePolished();
    if (!measurable()) {
        m_hasHints = false;
        return QLabel::minimumSizeHint();
    }
    const Measure of = measure();
    if (!m_hasHints || !(of == m_hintsOf) || m_hintsPolicy != sizePolicy()) {
        m_minimumSizeHint = QLabel::minimumSizeHint();
        m_sizeHint = QLabel::sizeHint();
        m_hintsOf = of;
        m_hintsPolicy = sizePolicy();
        m_hasHints = true;
    }
    return m_minimumSizeHint;
}

void MeasuredLabel::forget()
{
    m_heights.fill({});
    m_hasHints = false;
}

bool MeasuredLabel::event(QEvent* event)
{
    // On another screen the same font may measure otherwise.
    if (event->type() == QEvent::ScreenChangeInternal)
        forget();
    return QLabel::event(event);
}
