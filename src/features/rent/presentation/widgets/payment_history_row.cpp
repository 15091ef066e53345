#include "features/rent/presentation/widgets/payment_history_row.h"

#include "app/theme/app_colors.h"
#include "core/models/payment_method_label.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_card.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/icons.h"
#include "features/rent/domain/receipt_formatting.h"
#include "features/rent/presentation/widgets/ledger_row_parts.h"
#include "features/rent/presentation/widgets/payment_status_chip.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QString amountText(const Payment& payment)
{
    return formatRupeesWithPaise(payment.amountMinorUnits);
}

QHBoxLayout* spreadRow(QWidget* start, QWidget* end)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(start, 1);
    row->addWidget(end, 0, Qt::AlignRight | Qt::AlignVCenter);
    return row;
}

} // namespace

PaymentHistoryRow::PaymentHistoryRow(const Payment& payment, const std::optional<PaymentDetailsData>& details,
                                     std::function<void()> tap, QWidget* parent)
    : QWidget(parent)
    , m_tap(std::move(tap))
{
    setObjectName(QStringLiteral("paymentHistoryRow"));
    if (details)
        buildCard(payment, *details);
    else
        buildCompact(payment);
}

void PaymentHistoryRow::buildCompact(const Payment& payment)
{
    QString how = paymentMethodLabel(payment.method);
    if (payment.referenceNote)
        how += QStringLiteral(" • ") + *payment.referenceNote;

    auto* start = new QVBoxLayout;
    start->setSpacing(4);
    start->addWidget(ledgerPrimaryText(formatReceiptDate(payment.paidAt), QStringLiteral("paymentDate")));
    start->addWidget(ledgerSecondaryText(how, QStringLiteral("paymentMethod")));
    QLabel* amount = ledgerPrimaryText(amountText(payment), QStringLiteral("paymentAmount"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 16, 12);
    row->setSpacing(8);
    row->addLayout(start, 1);
    row->addWidget(amount, 0, Qt::AlignRight | Qt::AlignVCenter);
}

void PaymentHistoryRow::buildCard(const Payment& payment, const PaymentDetailsData& details)
{
    m_card = new AppCard(this);
    m_card->setObjectName(QStringLiteral("paymentHistoryCard"));
    m_card->setTapAction([this] {
        if (m_tap) {
            const std::function<void()> tap = m_tap;
            tap();
        }
    });
    QVBoxLayout* column = m_card->contentLayout();
    column->setSpacing(8);

    column->addLayout(spreadRow(ledgerPrimaryText(amountText(payment), QStringLiteral("paymentAmount")),
                                new PaymentStatusChip(details.remainingDueMinorUnits())));

    const std::optional<BillingPeriod> period = details.commonPeriod();
    column->addWidget(ledgerSecondaryText(QStringLiteral("Billing Period"), QStringLiteral("billingPeriodCaption")));
    column->addWidget(
        ledgerPrimaryText(period ? formatBillingPeriod(*period) : QStringLiteral("Multiple billing periods"),
                          QStringLiteral("billingPeriod")));

    column->addWidget(ledgerPrimaryText(details.snapshot.tenantName, QStringLiteral("receiptTenant")));
    column->addWidget(
        ledgerSecondaryText(details.snapshot.propertyName + QStringLiteral(" · ") + details.snapshot.unitLabel,
                            QStringLiteral("receiptUnit")));

    for (const PaymentDetailsLine& line : details.lines) {
        auto* label = new ElidedLabel(receiptLineLabel(line));
        label->setObjectName(QStringLiteral("paymentLineLabel"));
        auto* amount = new QLabel(formatRupeesWithPaise(line.allocatedMinorUnits));
        amount->setObjectName(QStringLiteral("paymentLineAmount"));
        column->addLayout(spreadRow(label, amount));
    }

    column->addWidget(ledgerSecondaryText(QStringLiteral("Paid on ") + formatReceiptDate(payment.paidAt) +
                                              QStringLiteral(" · ") + paymentMethodLabel(payment.method),
                                          QStringLiteral("paidOn")));

    auto* more = new QHBoxLayout;
    more->setSpacing(2);
    more->addStretch(1);
    auto* viewDetails = new QLabel(QStringLiteral("View details"));
    viewDetails->setObjectName(QStringLiteral("viewDetails"));
    QPalette palette = viewDetails->palette();
    palette.setColor(QPalette::WindowText, color(AppColors::primary));
    viewDetails->setPalette(palette);
    auto* chevron = new QLabel;
    chevron->setPixmap(
        Icons::pixmap(QStringLiteral("chevron_right"), color(AppColors::primary), 18, devicePixelRatioF()));
    more->addWidget(viewDetails);
    more->addWidget(chevron);
    column->addLayout(more);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_card);
}
