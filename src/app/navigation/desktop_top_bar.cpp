#include "app/navigation/desktop_top_bar.h"

#include "app/navigation/shell_navigation_intent.h"
#include "core/widgets/app_button.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QResizeEvent>

DesktopTopBar::DesktopTopBar(QWidget* parent)
    : QWidget(parent)
    , m_button(new AppButton(QStringLiteral("Record Payment")))
{
    setObjectName(QStringLiteral("desktopTopBar"));
    setFixedHeight(68);
    m_button->setObjectName(QStringLiteral("recordPaymentButton"));
    m_button->setSymbol(QStringLiteral("add"));
    m_button->setAction([] { ShellNavigationIntent::destination().set(AppDestinationId::rent); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 10, 24, 10);
    row->addStretch(1);
    row->addWidget(m_button);
}

void DesktopTopBar::resizeEvent(QResizeEvent* event)
{
    m_button->setText(event->size().width() < kNarrowWidth ? QStringLiteral("Payment")
                                                           : QStringLiteral("Record Payment"));
    QWidget::resizeEvent(event);
}

void DesktopTopBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
