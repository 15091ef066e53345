#pragma once

#include "features/dashboard/domain/dashboard_data.h"

#include <QWidget>

class QLabel;

// One of the latest payments: a tile with the method's symbol, the tenant over the method, and at
// the right the amount in the success colour over when it was paid. Not pressable.
class RecentPaymentRow : public QWidget {
    Q_OBJECT
public:
    explicit RecentPaymentRow(const RecentPayment& payment, QWidget* parent = nullptr);

    // The symbol of the method's tile.
    static QString methodSymbol(PaymentMethod method);

    QString shownMethod() const;
    QString shownAmount() const;
    QString shownWhen() const;
    QString tileSymbol() const { return methodSymbol(m_payment.method); }

private:
    RecentPayment m_payment;
    QLabel* m_method;
    QLabel* m_amount;
    QLabel* m_when;
};
