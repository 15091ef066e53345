#pragma once

#include "features/rent/domain/payment_details.h"
#include "production/entities/late_fee.h"
#include "production/entities/payment.h"

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QVBoxLayout;
struct TenancyLedger;

// The sections of a tenancy's loaded ledger, one under another: "Rent charges" with what is still
// owed on each, "Late fees" (only when the tenancy has any) with what they leave outstanding and a
// way to waive each, and "Payment history", each payment a compact row until its details have
// arrived and a card from then on. Tells the page through its signals that a fee is to be waived or a
// payment's details are to be opened.
class TenancyLedgerView : public QWidget {
    Q_OBJECT
public:
    explicit TenancyLedgerView(QWidget* parent = nullptr);

    // Shows `ledger`, whose rows are made as they come into view: it must outlive them, until the next
    // call. `details` are those of the payments read so far.
    void showLedger(const TenancyLedger& ledger, const QHash<QString, PaymentDetailsData>& details);
    // The payment history again, with the details read so far; nothing before the first ledger.
    void showHistory(const QHash<QString, PaymentDetailsData>& details);

    // None while the ledger shown has no late fees.
    QWidget* lateFeesSection() const { return m_lateFeesSection; }
    QLabel* lateFeesOutstandingLabel() const { return m_lateFeesOutstanding; }

Q_SIGNALS:
    void waiveRequested(const LateFeeCharge& fee);
    void paymentOpened(const Payment& payment);

private:
    QVBoxLayout* m_sections;
    const TenancyLedger* m_ledger = nullptr;
    QWidget* m_lateFeesSection = nullptr;
    QLabel* m_lateFeesOutstanding = nullptr;
    QVBoxLayout* m_historyColumn = nullptr;
};
