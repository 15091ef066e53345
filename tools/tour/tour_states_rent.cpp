// The tour's states of rent collection: the rent overview, a tenancy's rent page with its dialogs,
// and payment details.

#include "tour_states.h"

#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "features/rent/presentation/payment_details_screen.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/sharing/share_due_message.h"
#include "tour_stage.h"

namespace {

TenancyRentScreen* tenancyRent(TourStage& s, BackendGate::Mode mode = BackendGate::Mode::pass)
{
    const Tenant tenant = s.tenant(TourNames::kMainTenant);
    const QString workspaceId = s.account().workspaceId;
    return requirePage<TenancyRentScreen>(
        s.push([&] { return std::make_unique<TenancyRentScreen>(workspaceId, tenant, &shareDueMessage); }, mode));
}

void addOverview(QList<TourState>& states)
{
    addDestinationStates(states, QStringLiteral("rent-overview"), AppDestinationId::rent);
    addState(states, "rent-overview", "no-match", TourWorkspace::many, [](TourStage& s) {
        s.showDestination(AppDestinationId::rent);
        s.type(QStringLiteral("rentSearchField"), QStringLiteral("nobody by this name"));
    });
    addState(states, "rent-overview", "overdue-only", TourWorkspace::many, [](TourStage& s) {
        auto* rent = requirePage<RentScreen>(s.showDestination(AppDestinationId::rent));
        s.press(rent->filterChip(RentStatusFilter::overdue));
    });
}

void addTenancyRent(QList<TourState>& states)
{
    const TourWorkspace one = TourWorkspace::one;
    const TourWorkspace many = TourWorkspace::many;
    addState(states, "tenancy-rent", "one-row", one, [](TourStage& s) { tenancyRent(s); });
    addState(states, "tenancy-rent", "many-rows", many, [](TourStage& s) { tenancyRent(s); });
    addState(states, "tenancy-rent", "loading", one, [](TourStage& s) { tenancyRent(s, BackendGate::Mode::hold); });
    addState(states, "tenancy-rent", "load-error", one,
             [](TourStage& s) { tenancyRent(s, BackendGate::Mode::refuse); });

    addState(states, "record-payment", "empty", many, [](TourStage& s) { s.started(tenancyRent(s)->recordPayment()); });
    addState(states, "record-payment", "preview", many, [](TourStage& s) {
        s.started(tenancyRent(s)->recordPayment());
        s.type(QStringLiteral("amountField"), QStringLiteral("32000"));
        s.type(QStringLiteral("noteField"), QStringLiteral("Paid at the office, cheque 004512"));
    });
    addState(states, "record-payment", "field-errors", many, [](TourStage& s) {
        s.started(tenancyRent(s)->recordPayment());
        s.type(QStringLiteral("amountField"), QStringLiteral("-5"));
        s.submitDialog();
    });
    // An amount typed as the program writes it.
    addState(states, "record-payment", "grouped-amount", many, [](TourStage& s) {
        s.started(tenancyRent(s)->recordPayment());
        s.type(QStringLiteral("amountField"), QStringLiteral("32,000"));
    });
    // The error of a refused amount goes once the amount is right.
    addState(states, "record-payment", "error-cleared", many, [](TourStage& s) {
        s.started(tenancyRent(s)->recordPayment());
        s.type(QStringLiteral("amountField"), QStringLiteral("-5"));
        s.submitDialog();
        s.type(QStringLiteral("amountField"), QStringLiteral("12000"));
    });
    // The days after today are disabled.
    addState(states, "payment-date-picker", "shown", many, [](TourStage& s) {
        s.started(tenancyRent(s)->recordPayment());
        s.press(QStringLiteral("paymentDateField"));
    });
    addState(states, "payment-success", "shown", one,
             [](TourStage& s) { s.started(PaymentSuccessSheet::show(tenancyRent(s), 1500000)); });
    addState(states, "add-rent-charge", "field-errors", one, [](TourStage& s) {
        s.started(tenancyRent(s)->addCharge());
        s.type(QStringLiteral("amountField"), QString());
        s.submitDialog();
    });
    addState(states, "add-other-charge", "field-errors", one, [](TourStage& s) {
        s.started(tenancyRent(s)->addOtherCharge());
        s.submitDialog();
    });
    addState(states, "late-fee-rule", "shown", many,
             [](TourStage& s) { s.started(tenancyRent(s)->configureLateFeeRule()); });
    addState(states, "late-fee-rule", "field-errors", many, [](TourStage& s) {
        s.started(tenancyRent(s)->configureLateFeeRule());
        s.type(QStringLiteral("feeValueField"), QStringLiteral("lots"));
        s.type(QStringLiteral("graceField"), QStringLiteral("120"));
        s.type(QStringLiteral("capField"), QStringLiteral("-1"));
        s.submitDialog();
    });
    // The waiver dialog validates nothing: "Waive" returns whatever was typed.
    addState(states, "late-fee-waive", "shown", many, [](TourStage& s) {
        TenancyRentScreen* rent = tenancyRent(s);
        s.started(rent->waiveLateFee(rent->lateFeeCharges().value(rent->lateFeeCharges().size() - 1)));
    });
    addState(states, "plan-move-out", "shown", one, [](TourStage& s) { s.started(tenancyRent(s)->planMoveOut()); });
}

void addPaymentDetails(QList<TourState>& states)
{
    const QList<std::pair<const char*, BackendGate::Mode>> modes = {
        {"loaded", BackendGate::Mode::pass},
        {"loading", BackendGate::Mode::hold},
        {"load-error", BackendGate::Mode::refuse},
    };
    for (const auto& [state, mode] : modes) {
        addState(states, "payment-details", state, TourWorkspace::many, [mode](TourStage& s) {
            const Payment payment = s.payments(s.tenancyOf(TourNames::kMainTenant).id).value(0);
            s.push(
                [&] { return std::make_unique<PaymentDetailsScreen>(payment, PaymentDetailsScreen::ReceiptSaver{}); },
                mode);
        });
    }
}

} // namespace

void addRentStates(QList<TourState>& states)
{
    addOverview(states);
    addTenancyRent(states);
    addPaymentDetails(states);
}
