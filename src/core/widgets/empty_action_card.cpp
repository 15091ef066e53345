#include "core/widgets/empty_action_card.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"
#include "core/widgets/measured_label.h"

#include <QLabel>
#include <QVBoxLayout>

EmptyActionCard::EmptyActionCard(const QString& symbol, const QString& title, const QString& text,
                                 const QString& buttonLabel, std::function<void()> action, QWidget* parent)
    : AppCard(parent, 32)
    , m_title(new MeasuredLabel(title))
    , m_text(new MeasuredLabel(text))
    , m_button(new AppButton(buttonLabel))
{
    auto* icon = new QLabel;
    icon->setObjectName(QStringLiteral("emptyActionSymbol"));
    icon->setProperty("symbol", symbol);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(symbol, color(AppColors::primary), 40, devicePixelRatioF()));
    m_title->setObjectName(QStringLiteral("emptyActionTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    setFontStyle(m_title, QFont::DemiBold, 1.2);
    setTextColor(m_title, color(AppColors::ink));
    m_text->setObjectName(QStringLiteral("emptyActionText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setProperty("role", QStringLiteral("caption"));
    m_button->setObjectName(QStringLiteral("emptyActionButton"));
    m_button->setSymbol(QStringLiteral("add"));
    m_button->setAction(std::move(action));

    contentLayout()->setSpacing(12);
    contentLayout()->addWidget(icon);
    contentLayout()->addWidget(m_title);
    contentLayout()->addWidget(m_text);
    contentLayout()->addWidget(m_button, 0, Qt::AlignHCenter);
    // Hidden or shown once it has its parent: a label shown before would be a window of its own.
    m_text->setVisible(!text.isEmpty());
}

QString EmptyActionCard::title() const
{
    return m_title->text();
}

QString EmptyActionCard::text() const
{
    return m_text->text();
}
