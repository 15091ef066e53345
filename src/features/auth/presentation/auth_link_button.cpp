/*
 * Draws a link of two parts, one plain and one semi-bold, by leaving the button's own text empty
 * and laying a rich-text label over it. render() writes the label's HTML, first from the
 * constructor and again when the enabled state changes. The size hints are worked out from that
 * label.
 */
#include "features/auth/presentation/auth_link_button.h"

#include "app/theme/app_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

AuthLinkButton::AuthLinkButton(const QString& leadIn, const QString& link, QWidget* parent)
    : TextButton(QString(), parent)
    , m_leadIn(leadIn)
    , m_link(link)
    , m_label(new QLabel(this))
{
    setAccessibleName(fullText());
    // Mouse events pass through the label, so hovering and clicking reach the button under it.
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->setTextFormat(Qt::RichText);
    m_label->setAlignment(Qt::AlignCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->addWidget(m_label);
    render();
}

QSize AuthLinkButton::sizeHint() const
{
    const QSize label = m_label->sizeHint();
    // 16 covers the row's two side margins of 8. A label 20 high gives max(44, 32) = 44, one 40
    // high gives 52.
    return {label.width() + 16, std::max(44, label.height() + 12)};
}

QSize AuthLinkButton::minimumSizeHint() const
{
    return sizeHint();
}

void AuthLinkButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        render();
    }
    TextButton::changeEvent(event);
}

void AuthLinkButton::render()
{
    const QString colour = color(isEnabled() ? AppColors::primary : AppColors::faint).name();
    QString html = QStringLiteral("<span style=\"color:%1;\">").arg(colour);
    if (!m_leadIn.isEmpty()) {
        // Escaped, so an ampersand or angle bracket in the text is not read as markup.
        html += m_leadIn.toHtmlEscaped();
    }
    html += QStringLiteral("<span style=\"font-weight:600;\">%1</span></span>").arg(m_link.toHtmlEscaped());
    m_label->setText(html);
}
