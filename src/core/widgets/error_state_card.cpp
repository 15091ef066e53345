#include "core/widgets/error_state_card.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icons.h"
#include "core/widgets/measured_label.h"

#include <QLabel>
#include <QVBoxLayout>

ErrorStateCard::ErrorStateCard(const QString& message, std::function<void()> retry, QWidget* parent)
    : AppCard(parent, 24)
    , m_message(new MeasuredLabel(message))
    , m_retry(new AppButton(QStringLiteral("Retry")))
{
    setObjectName(QStringLiteral("errorStateCard"));
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(QStringLiteral("error_outline"), color(AppColors::warning), 36, devicePixelRatioF()));
    m_message->setObjectName(QStringLiteral("errorStateMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_retry->setObjectName(QStringLiteral("errorStateRetry"));

    contentLayout()->setSpacing(14);
    contentLayout()->addWidget(icon);
    contentLayout()->addWidget(m_message);
    contentLayout()->addWidget(m_retry, 0, Qt::AlignHCenter);
    setRetryAction(std::move(retry));
}

void ErrorStateCard::setMessage(const QString& message)
{
    m_message->setText(message);
}

QString ErrorStateCard::message() const
{
    return m_message->text();
}

void ErrorStateCard::setRetryAction(std::function<void()> retry)
{
    m_retry->setVisible(static_cast<bool>(retry));
    m_retry->setAction(std::move(retry));
}
