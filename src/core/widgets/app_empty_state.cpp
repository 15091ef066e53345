/*
 * Stacks a centred icon above a word-wrapped message. The icon is rendered once in the
 * constructor, while the message can be replaced later; the label itself holds the text, so
 * message() reads it back from there.
 */
#include "core/widgets/app_empty_state.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"
#include "core/widgets/measured_label.h"

#include <QLabel>
#include <QVBoxLayout>

AppEmptyState::AppEmptyState(const QString& symbol, const QString& message, QWidget* parent)
    : QWidget(parent)
    , m_symbol(symbol)
    , m_icon(new QLabel(this))
    , m_message(new MeasuredLabel(message, this))
{
    m_icon->setObjectName(QStringLiteral("emptyStateIcon"));
    m_icon->setAlignment(Qt::AlignCenter);
    // The device pixel ratio is passed along so that the 30-pixel symbol is rendered for the
    // density of the screen.
    m_icon->setPixmap(Icons::pixmap(symbol, color(AppColors::faint), 30, devicePixelRatioF()));
    m_message->setObjectName(QStringLiteral("emptyStateMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, color(AppColors::muted));
    m_message->setPalette(pal);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 32, 16, 32);
    column->setSpacing(10);
    column->addWidget(m_icon);
    column->addWidget(m_message);
}

void AppEmptyState::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString AppEmptyState::message() const
{
    return m_message->text();
}
