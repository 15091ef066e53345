#pragma once

#include "production/entities/security_deposit.h"

#include <QWidget>

// One line of a deposit's history: the kind of movement, its reason (or its date when there is
// none) and the amount, "+" in green for money received, "−" for deductions and refunds.
class SecurityDepositTransactionRow : public QWidget {
    Q_OBJECT
public:
    explicit SecurityDepositTransactionRow(const SecurityDepositTransaction& transaction, QWidget* parent = nullptr);

    // "+₹10,000" for money received, "−₹2,500" (a true minus sign) otherwise.
    static QString amountText(const SecurityDepositTransaction& transaction);
};
