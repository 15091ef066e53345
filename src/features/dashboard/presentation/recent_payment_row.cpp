#include "features/dashboard/presentation/recent_payment_row.h"

#include "app/theme/app_colors.h"
#include "core/models/payment_method_label.h"
#include "core/utils/money_format.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The methods the program records itself get the success tile; those only the back end creates
// (deposit applied, proration credit) a grey one.
bool recordedByUser(PaymentMethod method)
{
    return method == PaymentMethod::upi || method == PaymentMethod::bank || method == PaymentMethod::cash;
}

} // namespace

QString RecentPaymentRow::methodSymbol(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::upi:
        return QStringLiteral("qr_code");
    case PaymentMethod::bank:
        return QStringLiteral("account_balance");
    case PaymentMethod::cash:
        return QStringLiteral("payments");
    case PaymentMethod::securityDeposit:
        return QStringLiteral("shield");
    case PaymentMethod::creditAdjustment:
        return QStringLiteral("receipt");
    }
    return {};
}

RecentPaymentRow::RecentPaymentRow(const RecentPayment& payment, QWidget* parent)
    : QWidget(parent)
    , m_payment(payment)
    , m_method(new ElidedLabel(paymentMethodLabel(payment.method)))
    , m_amount(new QLabel(formatWholeRupees(payment.amountRupees)))
    , m_when(new QLabel(payment.whenLabel))
{
    setObjectName(QStringLiteral("recentPaymentRow"));
    const bool own = recordedByUser(payment.method);
    auto* tile = new QLabel;
    tile->setObjectName(QStringLiteral("paymentMethodTile"));
    tile->setFixedSize(36, 36);
    tile->setAlignment(Qt::AlignCenter);
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 8px;")
                            .arg((own ? StatusColors::success.panelColor() : color(AppColors::border)).name()));
    tile->setPixmap(Icons::pixmap(methodSymbol(payment.method),
                                  own ? StatusColors::success.textColor() : color(AppColors::muted), 20,
                                  devicePixelRatioF()));

    auto* name = new ElidedLabel(payment.tenantName);
    name->setObjectName(QStringLiteral("paymentTenant"));
    setFontStyle(name, QFont::DemiBold);
    setTextColor(name, color(AppColors::ink));
    m_method->setObjectName(QStringLiteral("paymentMethod"));
    setTextColor(m_method, color(AppColors::faint));
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(name);
    text->addWidget(m_method);

    m_amount->setObjectName(QStringLiteral("paymentAmount"));
    setFontStyle(m_amount, QFont::Bold);
    setTextColor(m_amount, color(AppColors::success));
    m_when->setObjectName(QStringLiteral("paymentWhen"));
    setTextColor(m_when, color(AppColors::faint));
    auto* figures = new QVBoxLayout;
    figures->setSpacing(2);
    figures->addWidget(m_amount, 0, Qt::AlignRight);
    figures->addWidget(m_when, 0, Qt::AlignRight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(12);
    row->addWidget(tile, 0, Qt::AlignVCenter);
    row->addLayout(text, 1);
    row->addLayout(figures);
}

QString RecentPaymentRow::shownMethod() const
{
    return m_method->text();
}

QString RecentPaymentRow::shownAmount() const
{
    return m_amount->text();
}

QString RecentPaymentRow::shownWhen() const
{
    return m_when->text();
}
