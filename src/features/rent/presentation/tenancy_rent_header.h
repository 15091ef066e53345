#pragma once

#include "core/widgets/app_card.h"
#include "production/entities/tenant.h"

class AppButton;
class QLabel;

// The head of a tenancy's ledger page, the same whatever the ledger's load status: where the tenant
// lives, the agreed rent, and the buttons of the ledger's actions ("Add rent charge", "Record
// payment", "Add other charge", the late-fee rule's, "Send Due"). Tells the page which was pressed
// through its signals; the page tells it whether the tenancy has a late-fee rule and whether the due
// message is being sent.
class TenancyRentHeader : public AppCard {
    Q_OBJECT
public:
    explicit TenancyRentHeader(const Tenant& tenant, QWidget* parent = nullptr);

    // "Edit late fee rule" with a rule, "Set up late fee rule" without.
    void setHasLateFeeRule(bool hasRule);
    void setSendingDue(bool sending);

    QLabel* placeLabel() const { return m_place; }
    QLabel* agreedRentLabel() const { return m_agreedRent; }
    AppButton* addRentChargeButton() const { return m_addRentButton; }
    AppButton* recordPaymentButton() const { return m_recordButton; }
    AppButton* addOtherChargeButton() const { return m_otherButton; }
    AppButton* lateFeeRuleButton() const { return m_ruleButton; }
    AppButton* sendDueButton() const { return m_sendDueButton; }

Q_SIGNALS:
    void addRentChargeRequested();
    void recordPaymentRequested();
    void addOtherChargeRequested();
    void lateFeeRuleRequested();
    void sendDueRequested();

private:
    QLabel* m_place;
    QLabel* m_agreedRent;
    AppButton* m_addRentButton;
    AppButton* m_recordButton;
    AppButton* m_otherButton;
    AppButton* m_ruleButton;
    AppButton* m_sendDueButton;
};
