#include "features/security_deposits/presentation/security_deposit_transaction_row.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/page_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QString SecurityDepositTransactionRow::amountText(const SecurityDepositTransaction& transaction)
{
    const QString amount = formatRupeesWithPaise(transaction.amountMinorUnits);
    return (transaction.type == SecurityDepositTransactionType::received ? QStringLiteral("+")
                                                                         : QStringLiteral("\u2212")) +
           amount;
}

SecurityDepositTransactionRow::SecurityDepositTransactionRow(const SecurityDepositTransaction& transaction,
                                                             QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("securityDepositTransactionRow"));
    auto* type = new QLabel(securityDepositTransactionLabel(transaction.type));
    type->setObjectName(QStringLiteral("transactionType"));
    QFont typeFont = type->font();
    typeFont.setWeight(QFont::DemiBold);
    type->setFont(typeFont);
    setTextColor(type, AppColors::ink);
    const QString detail = transaction.reason && !transaction.reason->isEmpty()
                               ? *transaction.reason
                               : formatShortDate(transaction.transactionDate);
    auto* detailLabel = new ElidedLabel(detail);
    detailLabel->setObjectName(QStringLiteral("transactionDetail"));
    setTextColor(detailLabel, AppColors::muted);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(type);
    text->addWidget(detailLabel);

    auto* amount = new QLabel(amountText(transaction));
    amount->setObjectName(QStringLiteral("transactionAmount"));
    QFont amountFont = amount->font();
    amountFont.setWeight(QFont::DemiBold);
    amount->setFont(amountFont);
    setTextColor(amount,
                 transaction.type == SecurityDepositTransactionType::received ? AppColors::success : AppColors::ink);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addWidget(amount, 0);
}
