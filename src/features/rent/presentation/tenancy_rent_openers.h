#pragma once

#include "features/rent/domain/outstanding_charge_item.h"
#include "features/rent/domain/payment_details.h"
#include "features/rent/domain/payment_details_loader.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "platform/ui/completer.h"
#include "platform/ui/page.h"
#include "production/entities/late_fee.h"
#include "production/entities/other_charge.h"
#include "production/entities/payment.h"
#include "production/entities/rent_charge.h"
#include "production/entities/tenant.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The dialogs and pages the ledger of one tenancy opens. Each receives the widget to open over; an
// empty one leaves its control doing nothing.
struct TenancyRentOpeners {
    using RentChargeSubmit = AddRentChargeDialog::Submit;
    using OtherChargeSubmit = AddOtherChargeDialog::Submit;
    using LateFeeRuleSubmit = LateFeeRuleDialog::Submit;
    using PaymentSubmit = RecordPaymentDialog::Submit;
    using PaymentReload = RecordPaymentDialog::ReloadItems;

    // The created charge, or none when cancelled.
    std::function<Completer<RentCharge>(QWidget*, qint64 defaultAmountMinorUnits, RentChargeSubmit)> addRentCharge;
    std::function<Completer<OtherCharge>(QWidget*, OtherChargeSubmit)> addOtherCharge;
    // The stored rule, or none when cancelled.
    std::function<Completer<LateFeeRule>(QWidget*, std::optional<LateFeeRule>, LateFeeRuleSubmit)> lateFeeRule;
    // The reason as typed, or none when cancelled.
    std::function<Completer<QString>(QWidget*)> waiveLateFee;
    // True when a payment was recorded, none when cancelled.
    std::function<Completer<bool>(QWidget*, PaymentSubmit, QList<OutstandingChargeItem>, PaymentReload)> recordPayment;
    std::function<Completer<PaymentSuccessAction>(QWidget*, qint64 amountMinorUnits)> paymentSuccess;
    // The loader keeps the page's repositories alive for as long as it is held.
    std::function<std::unique_ptr<Page>(Payment, std::shared_ptr<PaymentDetailsLoader>,
                                        std::optional<PaymentDetailsData>)>
        paymentDetails;
    // A page that closes with true after a completed settlement.
    std::function<std::unique_ptr<Page>(QString workspaceId, Tenant tenant)> moveOutSettlement;

    // The program's own dialogs and pages.
    static TenancyRentOpeners standard();
};
