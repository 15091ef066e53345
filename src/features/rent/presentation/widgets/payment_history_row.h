#pragma once

#include "features/rent/domain/payment_details.h"
#include "production/entities/payment.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class AppCard;

// One payment of the tenancy rent page's history. Without details it is a compact line (date,
// method and note, amount) that cannot be tapped; with details it is a card — amount and status
// chip, billing period, the receipt's names, what the payment applied to each charge, when and how
// it was paid — that runs the tap action when tapped.
class PaymentHistoryRow : public QWidget {
    Q_OBJECT
public:
    PaymentHistoryRow(const Payment& payment, const std::optional<PaymentDetailsData>& details,
                      std::function<void()> tap, QWidget* parent = nullptr);

    bool hasDetails() const { return m_card != nullptr; }
    AppCard* card() const { return m_card; }

private:
    void buildCompact(const Payment& payment);
    void buildCard(const Payment& payment, const PaymentDetailsData& details);

    AppCard* m_card = nullptr;
    std::function<void()> m_tap;
};
