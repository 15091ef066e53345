/*
 * Fills the table of openers with the real dialogs, sheet and pages. The rent actions call through
 * this table and check an entry before using it, so one left empty turns its action off.
 */
#include "features/rent/presentation/tenancy_rent_openers.h"

#include "features/rent/presentation/late_fee_waive_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/sharing/receipt_share.h"

TenancyRentOpeners TenancyRentOpeners::standard()
{
    TenancyRentOpeners openers;
    openers.addRentCharge = &AddRentChargeDialog::show;
    openers.addOtherCharge = &AddOtherChargeDialog::show;
    openers.lateFeeRule = &LateFeeRuleDialog::show;
    openers.waiveLateFee = &LateFeeWaiveDialog::show;
    openers.recordPayment = &RecordPaymentDialog::show;
    openers.paymentSuccess = &PaymentSuccessSheet::show;
    // Returns a new page that the caller owns and passes to the navigator. The arguments come by
    // value and are moved on, so the page doesn't depend on the caller's variables.
    openers.paymentDetails = [](Payment payment, std::shared_ptr<PaymentDetailsLoader> loader,
                                std::optional<PaymentDetailsData> cached) -> std::unique_ptr<Page> {
        return std::make_unique<PaymentDetailsScreen>(std::move(payment), &downloadReceiptPdf, std::move(loader),
                                                      std::move(cached));
    };
    openers.moveOutSettlement = [](QString workspaceId, Tenant tenant) -> std::unique_ptr<Page> {
        return std::make_unique<MoveOutSettlementScreen>(std::move(workspaceId), std::move(tenant));
    };
    return openers;
}
