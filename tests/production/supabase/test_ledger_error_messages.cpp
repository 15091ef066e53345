// The sentences the ledger, utility and close-out repositories choose for back-end errors: the code
// first, then words of the message in the order of each repository's table.

#include "platform/supabase/backend_error.h"
#include "production/supabase/repositories/supabase_late_fee_repository.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_allocation_repository.h"
#include "production/supabase/repositories/supabase_payment_receipt_snapshot_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/repositories/supabase_tenancy_settlement_repository.h"
#include "production/supabase/repositories/supabase_tenant_credit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"

#include <QTest>

namespace {

// Shared by the tables below for code 42501, PostgreSQL's insufficient privilege, and for P0001
// messages that say the user is not a member. Receipts are the exception and have their own
// sentence.
const char* const kPermission = "You don't have permission to do that in this workspace.";

// Has to run first in each _data slot, because Qt Test accepts rows only once the columns exist.
// The names must match those fetched in check().
void addColumns()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("sentence");
}

// The values are streamed in the order in which addColumns declares the columns. All three are
// QString, so a swap would compile and show up only as failing rows. Decoding as UTF-8 matters for
// the sentences that contain ₹ or a long dash.
void row(const char* name, const char* code, const char* message, const char* sentence)
{
    QTest::newRow(name) << QString::fromUtf8(code) << QString::fromUtf8(message) << QString::fromUtf8(sentence);
}

// Builds the error in memory and asks the repository's static messageFor, so no client or server
// is involved. QFETCH reads the row that Qt Test is running at the moment, which is why it works
// from a helper. The comparison is the last statement, because a failed QCOMPARE returns from this
// function and not from the slot that called it.
template <typename Repository>
void check()
{
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, sentence);
    QCOMPARE(Repository::messageFor(BackendError(code, message)), sentence);
}

} // namespace

// Qt Test pairs the slots by name: rentCharges runs once for each row that rentCharges_data adds,
// so a renamed slot must keep its partner in step. Most codes are PostgreSQL's: 23505 for a unique
// key, 23503 for a foreign key, 23514 for a check, and P0001 for an exception raised by a database
// function. P0001 says nothing about the cause, so for it the message decides.
class TestLedgerErrorMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rentCharges_data()
    {
        addColumns();
        // The bound shares code 23514 with ordinary checks, such as the row named "check" below,
        // so it must be recognised by its constraint name before the general sentence applies. The
        // limit is written with Indian digit grouping: 10,00,00,00,000 is ten thousand million
        // rupees.
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        const char* fallback = "Something went wrong saving this rent charge. Please try again.";
        // The message is the same as in the next row, where it leads to the amount sentence. With
        // 42501 the code settles the matter and the text is ignored.
        row("permission, whatever the message", "42501", "amount_minor_units must be greater than zero", kPermission);
        row("amount", "P0001", "amount_minor_units must be greater than zero", "Enter a valid amount.");
        row("tenancy missing", "P0001", "tenancy 7f0c not found in workspace 11aa",
            "That tenancy could not be found. Please try again.");
        row("not a member", "P0001", "user 5 is not a member of workspace 11aa", kPermission);
        // For a rent charge a broken foreign key is reported as a missing tenancy, the same
        // sentence as for the P0001 message above.
        row("foreign key", "23503", "insert or update on table \"rent_charges\" violates foreign key constraint",
            "That tenancy could not be found. Please try again.");
        // The constraint is merely called x, which shows that a check without the bound's name is
        // answered by its code alone.
        row("check", "23514", "new row for relation \"rent_charges\" violates check constraint \"x\"",
            "Enter a valid amount and due date.");
        row("P0001 without a known fragment", "P0001", "something else entirely", fallback);
        // Capital letters keep the text from matching amount_minor_units, so the error ends at the
        // fallback. Rewording a message in the database, even in case alone, can therefore change
        // what the user reads.
        row("fragments are case-sensitive", "P0001", "Amount_minor_units Must Be positive", fallback);
        // Code 23505 has no entry for rent charges, so even a clear message about a duplicate
        // gives the fallback.
        row("other code", "23505", "duplicate key value violates unique constraint", fallback);
    }
    // The template argument alone ties these rows to a repository. A table tested with the wrong
    // type would still compile.
    void rentCharges() { check<SupabaseRentChargeRepository>(); }

    void otherCharges_data()
    {
        addColumns();
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        row("permission", "42501", "permission denied", kPermission);
        // Apart from the bound, checks are not told apart here: even the constraint on the
        // description gives the amount sentence. The description sentence comes from the P0001
        // message two rows below.
        row("check, any", "23514", "violates check constraint \"other_charges_description_not_blank_chk\"",
            "Enter a valid amount.");
        row("amount", "P0001", "amount_minor_units must be greater than zero", "Enter a valid amount.");
        row("description", "P0001", "a description is required", "Enter a description for this charge.");
        // Two fragments are needed together, "tenancy" and "not found". The next row has the first
        // without the second and ends at the fallback.
        row("tenancy and not found", "P0001", "tenancy 7f0c not found in workspace 11aa",
            "That tenancy could not be found. Please try again.");
        row("tenancy alone falls through", "P0001", "tenancy 7f0c is archived",
            "Something went wrong saving this charge. Please try again.");
        // Rent charges answer this code with the missing-tenancy sentence. This table has no entry
        // for it, so the two repositories must not be assumed to agree.
        row("other code", "23503", "violates foreign key constraint",
            "Something went wrong saving this charge. Please try again.");
    }
    void otherCharges() { check<SupabaseOtherChargeRepository>(); }

    void lateFees_data()
    {
        addColumns();
        // The cap's bound, before the cap's own check it names too.
        row("cap beyond the bound", "23514",
            "new row for relation \"late_fee_rules\" violates check constraint "
            "\"late_fee_rules_cap_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        // Two general sentences exist for late fees. This one is for errors that match nothing; an
        // unrecognised check gets the one about saving the rule, as in the row "another check".
        const char* fallback = "Something went wrong. Please try again.";
        row("permission", "42501", "permission denied for table late_fee_rules", kPermission);
        // Code 23505 is read as a second rule for the same tenancy, and the sentence sends the
        // user to editing.
        row("second rule", "23505", "duplicate key value violates unique constraint \"late_fee_rules_tenancy_key\"",
            "This tenancy already has a late fee rule — edit it instead of creating a new one.");
        // From here on the constraint name inside the message picks the sentence, because grace
        // period, fee value and cap all arrive as 23514. Renaming such a constraint in the
        // database would turn its sentence into the general one.
        row("grace period", "23514",
            "new row for relation \"late_fee_rules\" violates check constraint "
            "\"late_fee_rules_grace_period_days_chk\"",
            "Grace period must be between 0 and 90 days.");
        row("fee value", "23514", "violates check constraint \"late_fee_rules_fee_value_chk\"",
            "Enter a fee amount or rate greater than zero.");
        // This name differs from the one in the first row by the missing "_bound". An order that
        // tried the cap first would give this sentence for amounts that are too large.
        row("cap", "23514", "violates check constraint \"late_fee_rules_cap_minor_units_chk\"",
            "Enter a valid maximum amount, or leave it blank.");
        row("another check", "23514", "violates check constraint \"late_fee_rules_type_chk\"",
            "Something went wrong saving this late fee rule. Please try again.");
        // Three refusals about the same charge have to stay apart: already adjusted, already paid,
        // and, in the row after those, waived and so no longer payable. The first two messages
        // both contain "has already", so that much is not enough to choose by.
        row("adjusted", "P0001", "late fee charge 9 has already been adjusted",
            "This late fee has already been waived, reversed, or corrected.");
        row("paid", "P0001", "late fee charge 9 has already collected a payment",
            "This late fee has already been paid and can no longer be waived.");
        row("waived fee paid", "P0001",
            "late fee charge 9 has been waived, reversed, or corrected and can no longer be paid",
            "This late fee has been waived and can no longer be paid.");
        row("reason", "P0001", "a reason is required", "Enter a reason.");
        // Unlike the tables for charges and payments, this one has no sentence for "not found", so
        // a missing late fee charge gets the fallback.
        row("P0001 without a known fragment", "P0001", "late fee charge 9 not found in workspace 1", fallback);
        row("code not in the table", "23503", "violates foreign key constraint", fallback);
    }
    void lateFees() { check<SupabaseLateFeeRepository>(); }

    void payments_data()
    {
        addColumns();
        // The message carries both dates, the payment's and the business's own today. The sentence
        // leaves them out, so it stays the same whatever the dates are.
        row("dated after the business's today", "P0001", "payment date 2199-01-01 is after today (2026-03-20)",
            "The payment date can't be after today.");
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        // Shared by the rent and utility rows further down: the user is told the same thing
        // whichever kind of charge was overpaid.
        const char* outstanding = "That amount is more than this charge's remaining outstanding balance.";
        // The same message appears again below with P0001. The code decides here and the words
        // decide there, and both lead to the permission sentence.
        row("permission", "42501", "user 5 is not a member of workspace 1", kPermission);
        row("foreign key", "23503", "violates foreign key constraint \"payments_tenancy_id_fkey\"",
            "That tenancy could not be found. Please try again.");
        row("check", "23514", "violates check constraint \"payments_amount_positive_chk\"", "Enter a valid amount.");
        row("amount", "P0001", "amount_minor_units must be greater than zero", "Enter a valid amount.");
        row("not a member", "P0001", "user 5 is not a member of workspace 1", kPermission);
        // A charge of another tenancy is answered as a matter of permission. The message contains
        // "tenancy" but not "not found", so it must not reach the missing-tenancy sentence.
        row("another tenancy's charge", "P0001", "charge 4 belongs to a different tenancy than this payment",
            kPermission);
        // Three messages end in "not found in workspace 1". The word in front decides whether the
        // tenancy, the rent charge or the utility charge is named.
        row("tenancy missing", "P0001", "tenancy 7 not found in workspace 1",
            "That tenancy could not be found. Please try again.");
        row("rent charge missing", "P0001", "rent charge 4 not found in workspace 1",
            "That rent charge could not be found. Please try again.");
        row("utility charge missing", "P0001", "utility charge 4 not found in workspace 1",
            "That utility charge could not be found. Please try again.");
        // This starts like the row above, with "utility charge 4", so the ending is what separates
        // a missing bill from one that cannot be paid yet.
        row("bill not payable", "P0001", "utility charge 4 is not payable",
            "That utility charge cannot be paid yet. Please try again.");
        // "exceed payment amount" concerns what is left of the payment, while "exceed rent charge
        // amount" concerns what is left of the charge. "allocations exceed" alone would mix the
        // two up.
        row("over the payment", "P0001", "allocations exceed payment amount",
            "That amount is more than this payment's remaining unallocated balance.");
        row("over a rent charge", "P0001", "allocations exceed rent charge amount", outstanding);
        row("over a bill", "P0001", "allocations exceed utility charge amount", outstanding);
        // The payment table has no sentence of its own for these refusals: they fall back.
        row("over a late fee", "P0001", "allocations exceed late fee charge amount",
            "Something went wrong recording this payment. Please try again.");
        row("over an other charge", "P0001", "allocations exceed other charge amount",
            "Something went wrong recording this payment. Please try again.");
        // The late fee table has its own sentence for this very message. The tables are separate,
        // so adding a sentence to one does not change the other.
        row("waived fee", "P0001",
            "late fee charge 9 has been waived, reversed, or corrected and can no longer be paid",
            "Something went wrong recording this payment. Please try again.");
        // "tenancy" alone must not stop the search. Without "not found" the first pair fails and a
        // later entry, "exceed payment amount", still matches.
        row("tenancy without not found falls through", "P0001", "tenancy 7 exceed payment amount",
            "That amount is more than this payment's remaining unallocated balance.");
        // Starts with "payment" and contains "recorded", yet no fragment of the table fits, so
        // loosely related words are not enough.
        row("P0001 without a known fragment", "P0001", "payment method card cannot be recorded here",
            "Something went wrong recording this payment. Please try again.");
    }
    void payments() { check<SupabasePaymentRepository>(); }

    void allocations_data()
    {
        addColumns();
        row("permission", "42501", "permission denied for table payment_allocations", kPermission);
        row("amount", "P0001", "amount_minor_units must be greater than zero", "Enter a valid amount.");
        // One sentence covers both sides of an allocation, so it names the payment and the rent
        // charge together instead of telling them apart as the payment table does.
        row("not found", "P0001", "rent charge 4 not found in workspace 1",
            "That payment or rent charge could not be found. Please try again.");
        row("over the payment", "P0001", "allocations exceed payment amount",
            "That amount is more than this payment's remaining unallocated balance.");
        row("over the charge", "P0001", "allocations exceed rent charge amount",
            "That amount is more than this charge's remaining outstanding balance.");
        // PGRST116 comes from PostgREST and not from the database, raised when a single row was
        // asked for and not exactly one came back. Codes of that kind go through the same lookup
        // and end at the fallback.
        row("anything else", "PGRST116", "JSON object requested, multiple (or no) rows returned",
            "Something went wrong recording this allocation. Please try again.");
    }
    void allocations() { check<SupabasePaymentAllocationRepository>(); }

    void receiptSnapshots_data()
    {
        addColumns();
        // Receipts are only looked at, so the sentence speaks of viewing, and the fallback below
        // of loading instead of saving.
        row("permission", "42501", "permission denied", "You don't have permission to view that receipt.");
        // "not found" selects a sentence in several other tables but not in this one, where
        // everything except the permission code in the row above gives the fallback.
        row("anything else", "P0001", "not found in workspace",
            "Something went wrong loading this receipt. Please try again.");
    }
    void receiptSnapshots() { check<SupabasePaymentReceiptSnapshotRepository>(); }

    void utilityConfigs_data()
    {
        addColumns();
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        // Used for two constraints, one on the rate and one on the fixed charge, since the
        // sentence names both fields.
        const char* negative = "Rate and fixed charge cannot be negative.";
        row("permission", "42501", "permission denied", kPermission);
        // The key covers active configurations, as its name says, and the live test shows the same
        // sentence for a second active water configuration on one unit.
        row("second active configuration", "23505",
            "duplicate key value violates unique constraint \"utility_configs_one_active_per_unit_key\"",
            "This unit already has an active configuration for that utility.");
        // The mode check fails when the fields do not fit the billing mode, for example metered
        // without a rate. It must stay apart from the two sign checks below, which share its code.
        row("billing mode", "23514", "violates check constraint \"utility_configs_billing_mode_chk\"",
            "Enter the fields this billing mode needs: a rate for metered, or a fixed charge for fixed.");
        row("negative rate", "23514", "violates check constraint \"utility_configs_default_rate_non_negative_chk\"",
            negative);
        row("negative fixed charge", "23514",
            "violates check constraint \"utility_configs_default_fixed_charge_non_negative_chk\"", negative);
        // A check that the table does not know gets the general sentence about saving, so a new
        // constraint does not borrow the wording of another one.
        row("another check", "23514", "violates check constraint \"utility_configs_utility_type_chk\"",
            "Something went wrong saving this configuration. Please try again.");
    }
    void utilityConfigs() { check<SupabaseUtilityConfigRepository>(); }

    void utilityCharges_data()
    {
        addColumns();
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        // As for configurations, one sentence serves the rate and the fixed charge. Negative
        // readings have their own.
        const char* negative = "Rate and fixed charge cannot be negative.";
        const char* fallback = "Something went wrong saving this bill. Please try again.";
        row("permission", "42501", "permission denied", kPermission);
        row("not a member", "P0001", "user 5 is not a member of workspace 1", kPermission);
        row("unit missing", "P0001", "unit 3 not found in workspace 1",
            "That unit could not be found. Please try again.");
        // The message contains "unit", "tenancy" and "not found", so both entries would match. The
        // expected sentence is the one for the unit, which means that the unit has to be tried
        // before the tenancy. Swapping them would leave the two plain rows around this one passing
        // and break just this one.
        row("unit comes before tenancy", "P0001", "unit of tenancy 3 not found",
            "That unit could not be found. Please try again.");
        row("tenancy missing", "P0001", "tenancy 3 not found in workspace 1",
            "That tenancy could not be found. Please try again.");
        row("stored period", "23505", "a bill for this billing period already exists (2025-03-01 to 2025-03-31)",
            "A bill for this billing period already exists.");
        // Unlike for rent charges, a broken foreign key is not reported as a missing tenancy. The
        // constraint in the example joins tenancy and unit, so the sentence speaks of linking.
        row("foreign key", "23503", "violates foreign key constraint \"utility_charges_tenancy_unit_fkey\"",
            "Something went wrong linking this tenancy. Please try again.");
        // The rows from here to "total" share code 23514 and differ in the constraint name alone.
        // Two names contain "reading": reading_order compares the two readings, while
        // previous_reading_non_negative looks at one, so the shorter word would not separate them.
        row("reading order", "23514", "violates check constraint \"utility_charges_reading_order_chk\"",
            "Current reading cannot be less than the previous reading.");
        row("negative reading", "23514",
            "violates check constraint \"utility_charges_previous_reading_non_negative_chk\"",
            "Readings cannot be negative.");
        // Three names end in "non_negative_chk": reading, rate and fixed charge. That ending
        // cannot choose the sentence, because the reading has a different one.
        row("negative rate", "23514", "violates check constraint \"utility_charges_rate_non_negative_chk\"", negative);
        row("negative fixed charge", "23514",
            "violates check constraint \"utility_charges_fixed_charge_non_negative_chk\"", negative);
        row("period", "23514", "violates check constraint \"utility_charges_period_chk\"",
            "The billing period end date cannot be before the start date.");
        row("billing mode", "23514", "violates check constraint \"utility_charges_billing_mode_chk\"",
            "Enter both readings and a rate for a metered bill, or just a fixed charge for a fixed bill.");
        // Arises when the total sent does not follow from the inputs, such as 8251 for 10 units at
        // 825. Users do not type the total, so the sentence blames the calculation and not an
        // entry.
        row("total", "23514", "violates check constraint \"utility_charges_total_matches_inputs_chk\"",
            "Something went wrong calculating this bill. Please try again.");
        row("another check", "23514", "violates check constraint \"utility_charges_status_chk\"", fallback);
        // The word "total" does not lead to the sentence about the calculation, which belongs to
        // the check constraint above.
        row("P0001 without a known fragment", "P0001", "the bill total is missing", fallback);
    }
    void utilityCharges() { check<SupabaseUtilityChargeRepository>(); }

    void securityDeposits_data()
    {
        addColumns();
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        const char* fallback = "Something went wrong saving this. Please try again.";
        row("permission", "42501", "new row violates row-level security policy", kPermission);
        // A tenancy has at most one deposit, so the duplicate key can be put in those words
        // without quoting the constraint.
        row("second deposit", "23505",
            "duplicate key value violates unique constraint \"security_deposits_tenancy_key\"",
            "This tenancy already has a security deposit.");
        // The key spans unit and tenancy together. Both may exist and still not belong to each
        // other, which is why the sentence speaks of a mismatch and not of a missing record.
        row("unit and tenancy", "23503", "violates foreign key constraint \"security_deposits_tenancy_unit_fkey\"",
            "That unit and tenancy do not match. Please try again.");
        row("deduction without a reason", "23514",
            "violates check constraint \"security_deposit_transactions_deduction_reason_chk\"",
            "Enter a reason for this deduction.");
        // For payments a failed amount check asks for a valid amount. Here the deduction reason
        // has its own sentence and this check does not, so it gets the fallback.
        row("another check", "23514", "violates check constraint \"security_deposit_transactions_amount_positive_chk\"",
            fallback);
        // Two messages speak of a settled deposit. "already settled" means that a further
        // transaction was tried, while "cannot change once settled", two rows before the end,
        // means an attempt to reopen it.
        row("settled", "P0001", "security deposit 2 is already settled",
            "This security deposit is already settled — no further transactions are allowed.");
        // This and the next message both contain "refundable" but mean opposite things: here too
        // little is left for the request, there something is left that stands in the way of
        // settling.
        row("above the balance", "P0001", "insufficient active refundable balance: requested 5, available 1",
            "That amount is more than the current refundable balance.");
        row("still refundable", "P0001", "security deposit 2 balance 100 is still refundable",
            "This deposit still has a refundable balance — record a final deduction or refund before "
            "settling.");
        row("immutable", "P0001", "security_deposits.unit_id is immutable", "That field can't be changed once set.");
        row("reopen", "P0001", "security deposit state cannot change once settled",
            "A settled security deposit cannot be reopened.");
        row("P0001 without a known fragment", "P0001", "something else", fallback);
    }
    void securityDeposits() { check<SupabaseSecurityDepositRepository>(); }

    void tenantCredits_data()
    {
        addColumns();
        row("amount beyond the bound", "23514",
            "new row for relation \"charges\" violates check constraint \"charges_amount_minor_units_bound_chk\"",
            "Enter an amount of at most ₹10,00,00,00,000.00.");
        row("permission", "42501", "user 5 is not a member of workspace 1", kPermission);
        // No constraint is named in this message, so the code 23514 alone leads to the amount
        // sentence. The bound in the first row shares the code and must be recognised earlier.
        row("check", "23514", "a refund must be more than 0 paise", "Enter a valid amount.");
        row("above the balance", "P0001", "insufficient active credit balance: requested 5, remaining 1",
            "That amount is more than this credit's remaining balance.");
        row("not found", "P0001", "tenant credit 4 not found",
            "That tenant credit could not be found. Please try again.");
        // Both fragments are present, "not found" and "not a member of workspace". The expected
        // sentence fixes the order: the missing credit is tried first, and the permission sentence
        // in the next row applies when the credit was not the problem.
        row("not found comes before membership", "P0001", "tenant credit not found: not a member of workspace 1",
            "That tenant credit could not be found. Please try again.");
        row("not a member", "P0001", "user 5 is not a member of workspace 1", kPermission);
        // The fallback speaks of a refund, because that is the action this repository reports on.
        row("anything else", "23505", "duplicate key", "Something went wrong recording this refund. Please try again.");
    }
    void tenantCredits() { check<SupabaseTenantCreditRepository>(); }

    void settlements_data()
    {
        addColumns();
        row("permission", "42501", "user 5 is not a member of workspace 1", kPermission);
        // Apart from the permission row, the errors here arrive as P0001, so the wording and the
        // order of the entries carry the whole choice. "not active" and "already been settled" are
        // separate refusals with separate sentences.
        row("not active", "P0001", "tenancy 3 is not active",
            "This tenancy is no longer active and cannot be settled again.");
        row("settled", "P0001", "tenancy 3 has already been settled", "This tenancy has already been settled.");
        // This and the next message both start with "move-out date" and a date, so the entries
        // have to match on what follows: in the future, or before the tenancy started.
        row("future", "P0001", "move-out date 2099-01-01 is in the future",
            "Move-out date cannot be in the future. Settle on or after the actual move-out date.");
        row("before the start", "P0001", "move-out date 2020-01-01 is before this tenancy started",
            "Move-out date can't be before this tenancy started.");
        row("deposit balance", "P0001", "deposit allocations total 9 exceeds available deposit balance 5",
            "That amount is more than this deposit's remaining balance.");
        // The words "not found" also appear in this message, but the balance entry is expected to
        // win. The general "not found" entry therefore has to stay behind the specific ones.
        row("deposit balance comes before not found", "P0001", "exceeds available deposit balance: deposit not found",
            "That amount is more than this deposit's remaining balance.");
        row("negative", "P0001", "deposit allocation amount must not be negative", "Enter a valid deposit amount.");
        row("twice", "P0001", "duplicate deposit allocation for charge 4",
            "That allocation was submitted twice — please reload and try again.");
        // Three messages mention "current-cycle rent": no liability to pay, more than what
        // remains, and a charge given by its id. Each needs a longer fragment than those words, or
        // the first entry would swallow the other two.
        row("no current cycle", "P0001", "there is no current-cycle rent liability to apply a deposit to",
            "There is no current-cycle rent charge to apply a deposit to.");
        row("above the current cycle", "P0001", "deposit allocation exceeds current-cycle rent remaining",
            "That amount is more than the current cycle's remaining rent balance.");
        // For this repository a charge of another tenancy is described as not found for the
        // tenancy, whereas the payment table gives the permission sentence for a similar refusal.
        row("another tenancy's charge", "P0001", "charge 4 does not belong to this tenancy",
            "That charge could not be found for this tenancy. Please reload and try again.");
        // Here the deposit is larger than what one charge still owes. The row "deposit balance"
        // covers the opposite limit, an amount above what the deposit holds. Both messages contain
        // "exceeds", so the words after it decide.
        row("above a charge", "P0001", "deposit allocation 9 exceeds the real outstanding balance 5 of charge 4",
            "That amount is more than this charge's remaining outstanding balance.");
        // The sentence does not explain the cause, since the user cannot influence how the
        // allocation was submitted; reloading and trying again is the advice.
        row("current-cycle charge by id", "P0001", "current-cycle rent charge 4 must be allocated via is_current_cycle",
            "Please reload and try again.");
        // The sentence says just "That", because this entry catches whatever is missing and does
        // not look at the word in front of "not found".
        row("not found", "P0001", "tenancy 3 not found in workspace 1", "That could not be found. Please try again.");
        // "deposit allocation" occurs in several messages above and must not be enough on its own,
        // so this one reaches the fallback.
        row("anything else", "P0001", "invalid deposit allocation payload",
            "Something went wrong settling this tenancy. Please try again.");
    }
    void settlements() { check<SupabaseTenancySettlementRepository>(); }
};

QTEST_GUILESS_MAIN(TestLedgerErrorMessages)
#include "test_ledger_error_messages.moc"
