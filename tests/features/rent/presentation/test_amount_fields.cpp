// Every amount field sends the number typed, or refuses the text under the field and sends
// nothing: one table of texts across the dialogs that take amounts.

#include "app/theme/app_theme.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/add_rent_charge_dialog.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "features/security_deposits/presentation/security_deposit_setup_dialog.h"
#include "features/security_deposits/presentation/security_deposit_transaction_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "support/dialog_test_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <functional>
#include <memory>

using namespace dialogkit;

namespace {

// What one submit of a typed text did: "sent N" (paise), "sent none" (an optional amount left
// blank) or "refused: <the error under the field>".
using Probe = std::function<QString(DialogWindow&, const QString& typed)>;

// Types the same texts into the amount fields of many dialogs and checks, row by row, whether the
// submit callback got the right number of paise or the field showed the right error. A probe
// function opens one dialog, fills in what else it needs, types the text, submits, and turns the
// result into a short string. typedTexts_data pairs probes with texts and expected strings, and
// typedTexts runs one pair in a window of its own. The callbacks answer with coroutines that
// finish without suspending, as this one does, so a probe reads its outcome straight after submit,
// with no event loop.
template <class R>
QCoro::Task<R> answerWith(R value)
{
    co_return value;
}
// The counterpart of answerWith for callbacks that return no value.
QCoro::Task<void> answered()
{
    co_return;
}

// Used for both the expected and the actual side, so the two strings differ only if the paise
// differ.
QString sent(qint64 paise)
{
    return QStringLiteral("sent %1").arg(paise);
}

// The outcome once the dialog's submit has run: what the callback got, else the field's error.
QString outcomeOf(const std::optional<QString>& recorded, const AppTextField* field)
{
    // A recorded value wins over the field's error. Being an optional, it tells a sent 0 ("sent
    // 0") from nothing sent.
    if (recorded)
        return *recorded;
    return QStringLiteral("refused: ") + field->errorText();
}

// The pattern the dialog probes below share: the callback writes to a slot, and an empty slot
// after submit means the text was refused. The slot is a shared_ptr captured by value, so it stays
// valid for as long as the dialog keeps the callback, even past the end of this function.
QString recordPayment(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    RecordPaymentDialog::show(w.home,
                              [recorded](RecordPaymentSubmission s) {
                                  *recorded = sent(s.amountMinorUnits);
                                  return answered();
                              },
                              {});
    // show returns nothing used here, so the probe fetches the dialog it has just opened from the
    // window.
    auto* dialog = w.top<RecordPaymentDialog>();
    dialog->amountField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->amountField());
}

// The 1,500,000 passed in does not affect the outcome, because setText replaces whatever the
// amount field holds before the submit.
QString addRentCharge(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    AddRentChargeDialog::show(w.home, 1500000, [recorded](NewRentCharge charge) {
        *recorded = sent(charge.amountMinorUnits);
        return answerWith(RentCharge{});
    });
    auto* dialog = w.top<AddRentChargeDialog>();
    dialog->amountField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->amountField());
}

QString addOtherCharge(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    AddOtherChargeDialog::show(w.home, [recorded](NewOtherCharge charge) {
        *recorded = sent(charge.amountMinorUnits);
        return answerWith(OtherCharge{});
    });
    auto* dialog = w.top<AddOtherChargeDialog>();
    // Filled in so that the amount is the one thing the row puts to the test.
    dialog->descriptionField()->setText(QStringLiteral("Broken window pane"));
    dialog->amountField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->amountField());
}

// The late-fee rule with a flat fee typed into `value` and a maximum typed into `cap`; `capTyped`
// says which of the two the probe reads.
QString lateFeeRule(DialogWindow& w, const QString& typed, bool capTyped)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    LateFeeRuleDialog::show(w.home, std::nullopt, [recorded, capTyped](LateFeeRuleTerms terms) {
        // Reports one of the two amounts. A cap that was left out arrives as an empty optional and
        // becomes "sent none", which is not the same as "sent 0".
        if (!capTyped)
            *recorded = sent(terms.feeValue);
        else
            *recorded = terms.capMinorUnits ? sent(*terms.capMinorUnits) : QStringLiteral("sent none");
        return answerWith(LateFeeRule{});
    });
    auto* dialog = w.top<LateFeeRuleDialog>();
    dialog->graceField()->setText(QStringLiteral("5"));
    // The field that is not under test gets a harmless value: a fee of 500 when the cap is typed,
    // a blank cap when the fee is typed. A refusal then comes from the typed text.
    dialog->valueField()->setText(capTyped ? QStringLiteral("500") : typed);
    dialog->capField()->setText(capTyped ? typed : QString());
    dialog->submit();
    return outcomeOf(*recorded, capTyped ? dialog->capField() : dialog->valueField());
}

// The credit is opened with 100,000,000,000 paise, which is 1,000,000,000 rupees. That is well
// above the ordinary texts in the table but a tenth of the general bound, so the row at exactly
// the bound can't be sent from here. Texts beyond the bound are still expected to give the bound's
// message, not one about the balance.
QString refund(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    TenantCreditRefundDialog::show(
        w.home,
        [recorded](qint64 amount, std::optional<QString>, QString) {
            *recorded = sent(amount);
            return answered();
        },
        100000000000);
    auto* dialog = w.top<TenantCreditRefundDialog>();
    dialog->amountField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->amountField());
}

// Opens the dialog for a received deposit; the date and note that the callback also gets are
// ignored, as the rows compare amounts alone.
QString depositTransaction(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    SecurityDepositTransactionDialog::show(
        w.home, 0,
        [recorded](qint64 amount, QDate, std::optional<QString>) {
            *recorded = sent(amount);
            return answerWith(SecurityDepositTransaction{});
        },
        SecurityDepositTransactionType::received);
    auto* dialog = w.top<SecurityDepositTransactionDialog>();
    dialog->amountField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->amountField());
}

QString depositSetup(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    SecurityDepositSetupDialog::show(w.home, [recorded](qint64 amount) {
        *recorded = sent(amount);
        return answerWith(SecurityDeposit{});
    });
    auto* dialog = w.top<SecurityDepositSetupDialog>();
    dialog->amountField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->amountField());
}

QString tenancyRent(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    Tenant tenant;
    tenant.id = QStringLiteral("t-1");
    tenant.fullName = QStringLiteral("Asha Rao");
    RentalUnit unit;
    unit.id = QStringLiteral("u-1");
    unit.label = QStringLiteral("101");
    TenancyFormDialog::show(
        w.home,
        [recorded](TenancyStartInput input) {
            *recorded = sent(input.agreedRentMinorUnits);
            return answered();
        },
        [](QString, std::optional<QString>) { return answerWith(Tenant{}); }, {tenant}, unit);
    auto* dialog = w.top<TenancyFormDialog>();
    // Picks the one tenant passed in, so that the rent is what decides whether the form is sent.
    dialog->tenantBox()->comboBox()->setCurrentIndex(0);
    dialog->rentField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->rentField());
}

QString unitRent(DialogWindow& w, const QString& typed)
{
    auto recorded = std::make_shared<std::optional<QString>>();
    Property property;
    property.id = QStringLiteral("p-1");
    property.name = QStringLiteral("Lake View");
    UnitFormDialog::show(
        w.home,
        [recorded](UnitFormInput input) {
            *recorded = sent(input.monthlyRent * 100);
            return answerWith(RentalUnit{});
        },
        {}, std::nullopt, property);
    auto* dialog = w.top<UnitFormDialog>();
    dialog->labelField()->setText(QStringLiteral("101"));
    dialog->rentField()->setText(typed);
    dialog->submit();
    return outcomeOf(*recorded, dialog->rentField());
}

// The move-out deposit allocation fields read whole rupees; what they refuse is never sent.
QString depositAllocation(DialogWindow&, const QString& typed)
{
    // Calls the parsing function directly, without a dialog. The window parameter is there to
    // match the Probe signature. An empty optional means the text was refused.
    const std::optional<qint64> paise = allocationFieldPaise(typed);
    return paise ? sent(*paise) : QStringLiteral("refused: ") + QString::fromUtf8(kAllocationFieldError);
}

const QString kInvalidAmount = QStringLiteral("refused: Enter a valid amount");
const QString kInvalidCap = QStringLiteral("refused: Enter a valid maximum amount, or leave it blank");
const QString kInvalidRent = QStringLiteral("refused: Enter a valid monthly rent");
const QString kInvalidDeposit = QStringLiteral("refused: Enter a valid agreed deposit amount");
// Built from the dialog's own constant, so this expectation follows a change of wording there,
// while the literal sentences around it have to be edited by hand.
const QString kInvalidUnitRent = QStringLiteral("refused: ") + QString::fromUtf8(UnitFormDialog::kRentError);
const QString kNotWholeRupees = QStringLiteral("refused: Enter whole rupees");
// The bound is 10,000,000,000 rupees, or 1,000,000,000,000 paise, written with Indian digit
// grouping.
const QString kBeyondTheBound = QStringLiteral("refused: Enter an amount of at most ₹10,00,00,00,000.00.");
// Stands in a table for a text beyond the bound of every amount (₹10,00,00,00,000.00).
const QString kBound = QStringLiteral("bound");

} // namespace

// Lets a Probe be stored in a test data column and fetched again by type. The macro has to stand
// outside any namespace and before the first use of the type.
Q_DECLARE_METATYPE(Probe)

class TestAmountFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Done once, before any dialog is built, so that all rows run with the same theme and with
        // spinner animations off.
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
    }

    // Builds the rows from lists in which an outcome is either a "sent" text, an empty string for
    // "refused", or the bound marker. The refusal lambda turns the last two into the sentence of
    // the field in question, so one list serves fields with different wording. Halves of a paisa
    // round up: 7.255 rupees is 725.5 paise and must arrive as 726, and 0.005 must arrive as 1.
    void typedTexts_data()
    {
        QTest::addColumn<Probe>("probe");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("outcome");

        // Texts that every field of rupees with decimals reads the same way.
        const QList<std::pair<QString, QString>> decimals = {
            {QStringLiteral("12.5"), sent(1250)},
            {QStringLiteral("15000.50"), sent(1500050)},
            {QStringLiteral("0.005"), sent(1)},
            {QStringLiteral("7.255"), sent(726)},
            {QStringLiteral(" 1e3 "), sent(100000)},
            // As the program writes amounts: grouped digits, after a rupee sign or not.
            {QStringLiteral("1,000"), sent(100000)},
            {QStringLiteral("1,00,000"), sent(10000000)},
            {QStringLiteral("100,000"), sent(10000000)},
            {QStringLiteral("₹1,00,000.50"), sent(10000050)},
            {QStringLiteral("1,0,0"), QString()},
            {QStringLiteral("1,000,"), QString()},
            {QStringLiteral("abc"), QString()},
            {QStringLiteral("-5"), QString()},
            // The bound of every amount, and beyond it: the field says so.
            {QStringLiteral("10000000000"), sent(1000000000000)},
            {QStringLiteral("10000000000.01"), kBound},
            {QStringLiteral("99999999999999999999"), kBound},
        };
        // Grouped because these fields share one error sentence and refuse both 0 and blank. The
        // names go into the row titles, and two of them are also compared in the loop below, so
        // renaming one means changing it there too.
        const QList<std::pair<const char*, Probe>> positive = {
            {"payment", &recordPayment},
            {"rent charge", &addRentCharge},
            {"other charge", &addOtherCharge},
            {"late fee", [](DialogWindow& w, const QString& t) { return lateFeeRule(w, t, false); }},
            {"credit refund", &refund},
            {"deposit transaction", &depositTransaction},
        };
        // Kept out of the list above because a blank cap is allowed and its error sentence
        // differs.
        const Probe cap = [](DialogWindow& w, const QString& t) { return lateFeeRule(w, t, true); };
        // The late fee's own value is a fee or a rate in whole numbers the rule keeps: its field keeps
        // its own sentence.
        const auto refusal = [](const QString& outcome, const QString& invalid, bool bounded = true) {
            // The marker is tested first, since it is neither empty nor a real outcome and would
            // otherwise be returned as the expected text. With bounded false, the field is
            // expected to give its ordinary error even for a number that is too large.
            if (outcome == kBound)
                return bounded ? kBeyondTheBound : invalid;
            return outcome.isEmpty() ? invalid : outcome;
        };
        for (const auto& [text, outcome] : decimals) {
            for (const auto& [name, probe] : positive) {
                // The name is a const char*, so it is wrapped in QByteArray to compare characters;
                // a plain == would compare pointers.
                const bool lateFee = QByteArray(name) == "late fee";
                // A refund is also at most what the credit holds.
                if ((lateFee || QByteArray(name) == "credit refund") && outcome == sent(1000000000000))
                    continue;
                // For the late fee the last argument is false, so 10000000000.01 expects "Enter a
                // valid amount" there and the bound's sentence in the other fields.
                QTest::addRow("%s %s", name, qPrintable(text))
                    << probe << text << refusal(outcome, kInvalidAmount, !lateFee);
            }
            // The cap and the deposit take the whole list, including the row at exactly the bound
            // that the loop above skips for two fields.
            QTest::addRow("late-fee cap %s", qPrintable(text)) << cap << text << refusal(outcome, kInvalidCap);
            QTest::addRow("deposit %s", qPrintable(text))
                << Probe(&depositSetup) << text << refusal(outcome, kInvalidDeposit);
        }
        // Where 0 is not allowed, an amount that rounds to 0 paise is refused, not sent as 0.
        for (const auto& [name, probe] : positive) {
            // 0.004 rupees is 0.4 paise and rounds to 0, whereas 0.005 in the list above rounds to
            // 1 and is sent.
            QTest::addRow("%s 0.004", name) << probe << QStringLiteral("0.004") << kInvalidAmount;
            QTest::addRow("%s empty", name) << probe << QString() << kInvalidAmount;
        }
        QTest::newRow("late-fee cap 0.004") << cap << QStringLiteral("0.004") << kInvalidCap;
        // Blank means no maximum and is sent as such, while 0.004 in the row before is a typed
        // amount that comes to 0 and is refused.
        QTest::newRow("late-fee cap empty") << cap << QString() << QStringLiteral("sent none");
        // The agreed deposit may be 0.
        QTest::newRow("deposit 0.004") << Probe(&depositSetup) << QStringLiteral("0.004") << sent(0);
        // Blank is not read as 0: the deposit may be 0, but it has to be typed.
        QTest::newRow("deposit empty") << Probe(&depositSetup) << QString() << kInvalidDeposit;

        // Whole-rupee fields: the agreed rent and the move-out deposit allocations.
        const QList<std::pair<QString, QString>> wholeRupees = {
            {QStringLiteral("15000"), sent(1500000)},
            {QStringLiteral(" 12 "), sent(1200)},
            {QStringLiteral("0"), sent(0)},
            {QStringLiteral("12.5"), QString()},
            {QStringLiteral("15000.50"), QString()},
            {QStringLiteral("1,000"), sent(100000)},
            {QStringLiteral("1,00,000"), sent(10000000)},
            {QStringLiteral("₹15,000"), sent(1500000)},
            {QStringLiteral("1,000.50"), QString()},
            {QStringLiteral("1,0,0"), QString()},
            {QStringLiteral("0.004"), QString()},
            {QStringLiteral("0.005"), QString()},
            {QString(), QString()},
            {QStringLiteral("abc"), QString()},
            {QStringLiteral("-5"), QString()},
            {QStringLiteral("10000000000"), sent(1000000000000)},
            {QStringLiteral("10000000001"), kBound},
            {QStringLiteral("99999999999999999999"), kBound},
        };
        // These fields refuse a fraction and never round it: 12.5 is an error, not 12 or 13. They
        // do accept 0, and grouped digits or a rupee sign, so ₹15,000 gives 1,500,000 paise. The
        // largest accepted text is 10000000000, and one rupee more is beyond the bound.
        for (const auto& [text, outcome] : wholeRupees) {
            QTest::addRow("agreed rent %s", qPrintable(text))
                << Probe(&tenancyRent) << text << refusal(outcome, kInvalidRent);
            // The same list with the unit form's own sentence; the probe has already converted its
            // rupees to paise.
            QTest::addRow("unit rent %s", qPrintable(text))
                << Probe(&unitRent) << text << refusal(outcome, kInvalidUnitRent);
            // An allocation is at most the deposit, itself within the bound: the field's own words.
            QTest::addRow("deposit allocation %s", qPrintable(text))
                << Probe(&depositAllocation) << text << refusal(outcome, kNotWholeRupees, false);
        }
    }

    void typedTexts()
    {
        // The names and types fetched here must match the columns added in typedTexts_data, or the
        // row fails at run time, not when compiling.
        QFETCH(Probe, probe);
        QFETCH(QString, typed);
        QFETCH(QString, outcome);
        // A new window for each row, so the dialog a probe fetches is its own and not one that an
        // earlier, refused row left open.
        DialogWindow w;
        QCOMPARE(probe(w, typed), outcome);
    }
};

// Creates the QApplication that the dialogs need and that initTestCase reaches through qApp.
QTEST_MAIN(TestAmountFields)
#include "test_amount_fields.moc"
