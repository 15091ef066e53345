/*
 * Feeds JSON rows to the deposit, credit, settlement and workspace backup mappers and checks the
 * fields they produce or the kind of error they raise. The constants hold complete rows that map
 * without error; rule tests parse one afresh, replace or remove a single column with withColumn,
 * and read the result through outcomeOf or outcomeKind. Wrong JSON types and missing columns count
 * as "type", unreadable dates as "format" and unknown words as "argument". The backup can also be
 * read straight from its text, and that reader is held to the same results as the one that takes a
 * parsed row.
 */
#include "platform/supabase/json_bytes.h"
#include "production/mappers/mapper_test_support.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/security_deposit_mapper.h"
#include "production/supabase/mappers/settlement_mapper.h"
#include "production/supabase/mappers/tenant_credit_mapper.h"
#include "production/supabase/mappers/workspace_backup_mapper.h"

#include <QTest>

using nlohmann::ordered_json;

namespace {

const char* kDepositRow = R"({"id": "d1", "workspace_id": "w1", "unit_id": "u1", "tenancy_id": "t1",
    "agreed_amount_minor_units": 3000000, "state": "active"})";

const char* kDepositTransactionRow =
    R"({"id": "dt1", "security_deposit_id": "d1", "transaction_type": "deduction",
    "amount_minor_units": 250000, "transaction_date": "2026-06-30", "reason": null})";

const char* kCreditRow =
    R"({"id": "k1", "workspace_id": "w1", "tenancy_id": "t1", "source": "proration_overpayment",
    "state": "refunded", "created_at": "2026-06-30T12:00:00+00:00"})";

const char* kCreditTransactionRow = R"({"id": "kt1", "tenant_credit_id": "k1", "transaction_type": "issued",
    "amount_minor_units": 45000, "transaction_date": "2026-06-30", "reason": "Overpaid June"})";

// The cycle figures agree with each other: a liability of 750000 less 1500000 already charged
// leaves -750000 remaining, so the row also covers a negative amount.
const char* kPreviewRow =
    R"({"prorated_current_cycle_liability": 750000, "current_cycle_due_date": "2026-06-05",
    "current_cycle_already_charged": 1500000, "current_cycle_remaining": -750000, "other_rent_outstanding": 0,
    "utility_outstanding": 104938, "late_fee_outstanding": 0, "other_charges_outstanding": 75050,
    "deposit_balance": 3000000, "fast_path_eligible": false, "proration_overpayment_minor_units": 919355,
    "unallocated_payments_minor_units": 25000, "current_cycle_rent_charge_ids": ["r6", "r6b"],
    "later_rent_charge_ids": [], "tenancy_start_date": "2025-10-05"})";

// The sums fit together: 750000 rent + 104938 utility + 0 late fee + 75050 other = 929988 applied,
// and a 3000000 deposit less 929988 leaves 2070012 refunded. The row has no
// unallocated_applied_minor_units, which settlement() relies on.
const char* kSettlementRow =
    R"({"id": "s1", "workspace_id": "w1", "tenancy_id": "t1", "move_out_date": "2026-06-20",
    "settled_at": "2026-06-20T10:00:00+00:00", "settled_by": "user-1", "final_rent_minor_units": 750000,
    "final_utility_minor_units": 104938, "final_late_fee_minor_units": 0, "final_other_minor_units": 75050,
    "deposit_applied_minor_units": 929988, "deposit_refunded_minor_units": 2070012,
    "tenant_credit_issued_minor_units": 0, "net_position_minor_units": 0})";

// The count of 12 tenants stands beside a single tenant row, so the mapper is not expected to
// compare counts with datasets. The values 12.0 and 150000.0 are written with a decimal point on
// purpose: a count is read as a whole number, while a row keeps its number as written.
const char* kBackupRow =
    R"({"schema_version": "1", "generated_at": "2026-07-01T00:00:00Z", "generated_by": "user-1",
    "workspace_id": "w1",
    "row_counts": {"tenants": 12.0, "payments": 2, "units": 0},
    "columns": {"tenants": ["id", "full_name", "phone"], "payments": ["id", "amount_minor_units"], "units": []},
    "datasets": {"tenants": [{"id": "n1", "phone": null, "full_name": "Asha"}],
                 "payments": [{"id": "y1", "amount_minor_units": 150000.0}, {"id": "y2", "amount_minor_units": 5}],
                 "units": []}})";

} // namespace

class TestCloseoutMappers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected moments below are written in local time, so the zone is fixed first; otherwise they
    // would depend on the machine that runs the tests.
    void initTestCase() { useIndiaAsLocalZone(); }

    void deposits()
    {
        const ordered_json row = json(kDepositRow);
        const SecurityDeposit deposit = securityDepositFromRow(row);
        QCOMPARE(deposit.id, QStringLiteral("d1"));
        QCOMPARE(deposit.agreedAmountMinorUnits, qint64(3000000));
        QCOMPARE(deposit.state, SecurityDepositState::active);
        // Deposit amounts accept a decimal point and drop the fraction: 3000000.75 gives 3000000,
        // not the nearest whole number 3000001. Credit and settlement amounts are stricter and
        // refuse even 45000.0.
        QCOMPARE(
            securityDepositFromRow(withColumn(row, "agreed_amount_minor_units", "3000000.75")).agreedAmountMinorUnits,
            qint64(3000000));
        // A text value that names no known state is an argument error, while null in a required
        // text column, as in the next check, is a type error.
        QCOMPARE(outcomeKind([&] { securityDepositFromRow(withColumn(row, "state", "\"Settled\"")); }),
                 QStringLiteral("argument"));
        QCOMPARE(outcomeKind([&] { securityDepositFromRow(withColumn(row, "tenancy_id", "null")); }),
                 QStringLiteral("type"));

        const SecurityDepositTransaction transaction = securityDepositTransactionFromRow(json(kDepositTransactionRow));
        QCOMPARE(transaction.type, SecurityDepositTransactionType::deduction);
        QCOMPARE(transaction.amountMinorUnits, qint64(250000));
        QCOMPARE(transaction.transactionDate, QDate(2026, 6, 30));
        // A null reason is allowed and becomes an empty optional, unlike null in tenancy_id above.
        QCOMPARE(transaction.reason, std::nullopt);
        QCOMPARE(
            securityDepositTransactionFromRow(withColumn(json(kDepositTransactionRow), "amount_minor_units", "2500.5"))
                .amountMinorUnits,
            qint64(2500));
    }

    void credits()
    {
        const TenantCredit credit = tenantCreditFromRow(json(kCreditRow));
        QCOMPARE(credit.id, QStringLiteral("k1"));
        QCOMPARE(credit.tenancyId, QStringLiteral("t1"));
        QCOMPARE(credit.source, TenantCreditSource::prorationOverpayment);
        QCOMPARE(credit.state, TenantCreditState::refunded);
        // 12:00 at +00:00 is 17:30 in India, five and a half hours ahead. A QDateTime built
        // without a zone is local time.
        QCOMPARE(credit.createdAt, QDateTime(QDate(2026, 6, 30), QTime(17, 30)));

        const TenantCreditTransaction transaction = tenantCreditTransactionFromRow(json(kCreditTransactionRow));
        QCOMPARE(transaction.type, TenantCreditTransactionType::issued);
        QCOMPARE(transaction.amountMinorUnits, qint64(45000));
        QCOMPARE(transaction.reason, std::optional<QString>("Overpaid June"));
    }

    void creditRules_data()
    {
        // isTransaction picks both the base row and the mapper. The value column holds JSON
        // source, so a text value needs its own escaped quotes; without them the parse in
        // withColumn would fail before the mapper is reached.
        QTest::addColumn<bool>("isTransaction");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("source outside the list") << false << "source"
                                                 << "\"manual\""
                                                 << "argument: Unknown tenant_credits source from database: manual";
        // An expectation with a colon is compared in full, so these rows also fix the wording of
        // the message, including the table name and the rejected value.
        QTest::newRow("state outside the list") << false << "state"
                                                << "\"Active\""
                                                << "argument: Unknown tenant_credits state from database: Active";
        QTest::newRow("type outside the list")
            << true << "transaction_type"
            << "\"refund\""
            << "argument: Unknown tenant_credit_transactions type from database: refund";
        // The JSON parser stores 45000.0 as a floating-point number, and this mapper wants an
        // integer, so the notation alone is enough to be refused.
        QTest::newRow("transaction amount with a decimal point") << true << "amount_minor_units"
                                                                 << "45000.0"
                                                                 << "type";
        // The value is text, as required, so the type check passes and the failure comes from
        // reading it as a date.
        QTest::newRow("transaction date must parse") << true << "transaction_date"
                                                     << "\"30 June\""
                                                     << "format";
    }
    // Qt Test runs this once for every row of creditRules_data, matching the two by name. Each
    // QFETCH must use the column name and type declared there.
    void creditRules()
    {
        QFETCH(bool, isTransaction);
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const ordered_json row =
            withColumn(json(isTransaction ? kCreditTransactionRow : kCreditRow), column.toStdString(), value);
        const QString outcome = isTransaction ? outcomeOf([&] { tenantCreditTransactionFromRow(row); })
                                              : outcomeOf([&] { tenantCreditFromRow(row); });
        // A bare word such as "type" is compared only with the part of the outcome before its
        // first colon, which leaves the message free to change.
        if (expected.contains(QLatin1Char(':')))
            QCOMPARE(outcome, expected);
        else
            QCOMPARE(outcome.section(QLatin1Char(':'), 0, 0), expected);
    }

    void preview()
    {
        const SettlementPreview preview = settlementPreviewFromRow(json(kPreviewRow));
        QCOMPARE(preview.proratedCurrentCycleLiability, qint64(750000));
        QCOMPARE(preview.currentCycleDueDate, QDate(2026, 6, 5));
        QCOMPARE(preview.currentCycleRemaining, qint64(-750000));
        QCOMPARE(preview.depositBalance, qint64(3000000));
        QCOMPARE(preview.prorationOverpaymentMinorUnits, qint64(919355));
        QCOMPARE(preview.unallocatedPaymentsMinorUnits, qint64(25000));
        // The ids are compared as a set, so their order in the row does not matter.
        QCOMPARE(preview.currentCycleRentChargeIds, (QSet<QString>{QStringLiteral("r6"), QStringLiteral("r6b")}));
        QVERIFY(preview.laterRentChargeIds.isEmpty());
        QCOMPARE(preview.tenancyStartDate, QDate(2025, 10, 5));
    }

    // Every row here must end in a type error, so there is no expected column. An empty value
    // removes the column, which is a different case from setting it to null.
    void previewRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("fast path missing") << "fast_path_eligible"
                                           << "";
        QTest::newRow("fast path null") << "fast_path_eligible"
                                        << "null";
        QTest::newRow("fast path as a word") << "fast_path_eligible"
                                             << "\"true\"";
        // The mapper has to check the type of this amount even though the row's name calls it
        // unkept. The value is zero, so only its decimal point makes it wrong.
        QTest::newRow("unkept amount with a decimal point") << "late_fee_outstanding"
                                                            << "0.0";
        QTest::newRow("unkept amount missing") << "other_rent_outstanding"
                                               << "";
        // Without these the page would show a net the settlement does not book.
        QTest::newRow("overpayment missing") << "proration_overpayment_minor_units"
                                             << "";
        QTest::newRow("unallocated money null") << "unallocated_payments_minor_units"
                                                << "null";
        QTest::newRow("unallocated money with a decimal point") << "unallocated_payments_minor_units"
                                                                << "25000.0";
        // Without these the page would list rent the settlement does not count, or miss some.
        QTest::newRow("current cycle's charges missing") << "current_cycle_rent_charge_ids"
                                                         << "";
        // One text is not taken as a list of one id; the column has to be a JSON array.
        QTest::newRow("later charges as one text") << "later_rent_charge_ids"
                                                   << "\"r7\"";
        // The array itself is valid here, so this reaches the check on each element.
        QTest::newRow("a later charge's id as a number") << "later_rent_charge_ids"
                                                         << "[7]";
    }
    void previewRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        const ordered_json row = withColumn(json(kPreviewRow), column.toStdString(), value);
        QCOMPARE(outcomeKind([&] { settlementPreviewFromRow(row); }), QStringLiteral("type"));
    }

    void settlement()
    {
        const ordered_json row = json(kSettlementRow);
        const TenancySettlement settlement = tenancySettlementFromRow(row);
        QCOMPARE(settlement.id, QStringLiteral("s1"));
        QCOMPARE(settlement.moveOutDate, QDate(2026, 6, 20));
        // 10:00 at +00:00 is 15:30 in India.
        QCOMPARE(settlement.settledAt, QDateTime(QDate(2026, 6, 20), QTime(15, 30)));
        QCOMPARE(settlement.finalRentMinorUnits, qint64(750000));
        QCOMPARE(settlement.finalUtilityMinorUnits, qint64(104938));
        QCOMPARE(settlement.finalLateFeeMinorUnits, qint64(0));
        QCOMPARE(settlement.finalOtherMinorUnits, qint64(75050));
        QCOMPARE(settlement.depositAppliedMinorUnits, qint64(929988));
        QCOMPARE(settlement.depositRefundedMinorUnits, qint64(2070012));
        QCOMPARE(settlement.tenantCreditIssuedMinorUnits, qint64(0));
        QCOMPARE(settlement.netPositionMinorUnits, qint64(0));
        // A settlement booked before unallocated money counted has none applied.
        QCOMPARE(settlement.unallocatedAppliedMinorUnits, qint64(0));
        // The base row lacks this column, so withColumn adds it. The column may be absent, giving
        // 0 as checked above, but when present it follows the same integer rule as the other
        // amounts: 4000 is read and 4000.0 is refused.
        QCOMPARE(tenancySettlementFromRow(withColumn(row, "unallocated_applied_minor_units", "4000"))
                     .unallocatedAppliedMinorUnits,
                 qint64(4000));
        QCOMPARE(outcomeKind(
                     [&] { tenancySettlementFromRow(withColumn(row, "unallocated_applied_minor_units", "4000.0")); }),
                 QStringLiteral("type"));
        // The empty value removes settled_by, which shows that it is required, unlike the
        // unallocated amount.
        QCOMPARE(outcomeKind([&] { tenancySettlementFromRow(withColumn(row, "settled_by", "")); }),
                 QStringLiteral("type"));
        QCOMPARE(outcomeKind([&] { tenancySettlementFromRow(withColumn(row, "net_position_minor_units", "0.0")); }),
                 QStringLiteral("type"));

        // mapRows applies the mapper to each array element and keeps their order. Statement lines
        // accept an amount with a decimal point, so -929988.0 is read as -929988, whereas the
        // settlement's own amounts refuse one.
        const auto lines =
            mapRows(json(R"([{"category": "rent", "description": "June rent", "amount_minor_units": 750000},
                                             {"category": "deposit", "description": "Applied", "amount_minor_units": -929988.0}])"),
                    settlementStatementLineFromRow);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0].category, QStringLiteral("rent"));
        QCOMPARE(lines[0].description, QStringLiteral("June rent"));
        QCOMPARE(lines[1].amountMinorUnits, qint64(-929988));
    }

    // The server's time keeps its microseconds beside the moment, which holds milliseconds.
    void backupTimeToTheMicrosecond_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("moment");
        // This is only the part below a millisecond, from 0 to 999, not the whole fraction:
        // .123456 splits into 123 ms in the moment and 456 here.
        QTest::addColumn<int>("microseconds");
        const QDateTime utc(QDate(2025, 4, 3), QTime(20, 30, 7, 123), Qt::UTC);
        QTest::newRow("six digits") << "2025-04-03T20:30:07.123456+00:00" << utc << 456;
        QTest::newRow("with Z") << "2025-04-03T20:30:07.123456Z" << utc << 456;
        // Digits count from the left of the fraction: .1234 is 123400 microseconds, so 123 ms and
        // 400 left over, not 4.
        QTest::newRow("four digits") << "2025-04-03T20:30:07.1234+00:00" << utc << 400;
        QTest::newRow("three digits") << "2025-04-03T20:30:07.123+00:00" << utc << 0;
        // Digits past the sixth are cut off, not rounded: .123456789 gives 456, where rounding
        // would give 457.
        QTest::newRow("nine digits") << "2025-04-03T20:30:07.123456789+00:00" << utc << 456;
        // 02:00:07 on 4 April at +05:30 is 20:30:07 on 3 April in UTC, so the date moves back as
        // well. The zeros in .123004 count too: 123 ms and 4 microseconds.
        QTest::newRow("an offset") << "2025-04-04T02:00:07.123004+05:30" << utc << 4;
    }
    void backupTimeToTheMicrosecond()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, moment);
        QFETCH(int, microseconds);
        // The added quotes turn the plain text from the data row into a JSON string, which is what
        // withColumn has to parse.
        const WorkspaceBackupEnvelope envelope =
            workspaceBackupFromRow(withColumn(json(kBackupRow), "generated_at", "\"" + text + "\""));
        QCOMPARE(envelope.generatedAt.toUTC(), moment);
        QCOMPARE(envelope.generatedAtMicroseconds, microseconds);
    }

    void backup()
    {
        const WorkspaceBackupEnvelope envelope = workspaceBackupFromRow(json(kBackupRow));
        QCOMPARE(envelope.schemaVersion, QStringLiteral("1"));
        // Midnight in UTC is 05:30 on the same day in India.
        QCOMPARE(envelope.generatedAt, QDateTime(QDate(2026, 7, 1), QTime(5, 30)));
        QCOMPARE(envelope.generatedAtMicroseconds, 0);
        QCOMPARE(envelope.generatedBy, QStringLiteral("user-1"));
        QCOMPARE(envelope.workspaceId, QStringLiteral("w1"));

        // Counts are compared as a list of pairs, so the order in the answer matters as well as
        // the numbers. The 12.0 in the row arrives as 12.
        const std::vector<std::pair<QString, qint64>> counts = {{"tenants", 12}, {"payments", 2}, {"units", 0}};
        QCOMPARE(envelope.rowCounts, counts);
        QCOMPARE(envelope.columns.size(), std::size_t(3));
        QCOMPARE(envelope.columns[0].first, QStringLiteral("tenants"));
        QCOMPARE(envelope.columns[0].second, QStringList({"id", "full_name", "phone"}));
        // A table without columns keeps its entry with an empty list; it is not left out.
        QCOMPARE(envelope.columns[2].second, QStringList());
        QCOMPARE(envelope.datasets.size(), std::size_t(3));
        QCOMPARE(envelope.datasets[1].first, QStringLiteral("payments"));
        // Rows stay as received: key order, nulls and numbers as written.
        QCOMPARE(QString::fromUtf8(envelope.datasets[0].second.text(0)),
                 QStringLiteral(R"({"id":"n1","phone":null,"full_name":"Asha"})"));
        QCOMPARE(QString::fromUtf8(envelope.datasets[1].second.text(0)),
                 QStringLiteral(R"({"id":"y1","amount_minor_units":150000.0})"));
        QVERIFY(envelope.datasets[2].second.empty());
    }

    void backupRules_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        // The value replaces the whole column, so here row_counts holds only tenants. Text is
        // refused even when it spells a number.
        QTest::newRow("a count that is not a number") << "row_counts"
                                                      << R"({"tenants": "12"})"
                                                      << "type";
        QTest::newRow("row counts missing") << "row_counts"
                                            << ""
                                            << "type";
        QTest::newRow("columns not a list") << "columns"
                                            << R"({"tenants": "id,full_name"})"
                                            << "type";
        QTest::newRow("a column name that is not text") << "columns"
                                                        << R"({"tenants": ["id", 2]})"
                                                        << "type";
        QTest::newRow("datasets as a list") << "datasets"
                                            << R"([])"
                                            << "type";
        // This and the next row fail at different depths: first the dataset is an object where a
        // list is needed, then the list is right but its element is an array instead of an object.
        QTest::newRow("a dataset that is not a list") << "datasets"
                                                      << R"({"tenants": {"id": "n1"}})"
                                                      << "type";
        QTest::newRow("a dataset row that is not an object") << "datasets"
                                                             << R"({"tenants": [["n1"]]})"
                                                             << "type";
        // The value is the bare number 1, while the base row has the text "1"; the version is not
        // converted from a number.
        QTest::newRow("schema version as a number") << "schema_version"
                                                    << "1"
                                                    << "type";
        QTest::newRow("generated_at must parse") << "generated_at"
                                                 << "\"today\""
                                                 << "format";
        QTest::newRow("workspace id missing") << "workspace_id"
                                              << ""
                                              << "type";
    }
    // The answer read from its text, rows left as their text, is the answer read parsed whole:
    // the same fields, the same datasets in the same order with the same rows, or the same error.
    void backupFromTextAsFromTheParsedAnswer_data()
    {
        QTest::addColumn<QByteArray>("text");
        const QByteArray row(kBackupRow);
        QTest::newRow("as sent") << row;
        QTest::newRow("compact") << QByteArray::fromStdString(json(kBackupRow).dump());
        // Indents by one tab and then puts spaces around the line breaks that follow an object's
        // closing brace and comma, so the text reader meets mixed whitespace between values.
        QTest::newRow("the server's spacing")
            << QByteArray::fromStdString(json(kBackupRow).dump(1, '\t')).replace("},\n", "}, \n ");
        // The datasets come before the columns and counts, so a reader cannot depend on having
        // seen those first.
        QTest::newRow("datasets first") << QByteArray(
            R"({"datasets": {"units": [{"id": "u1"}]}, "row_counts": {"units": 1}, "columns": {"units": ["id"]},
                 "schema_version": "1", "generated_at": "2026-07-01T00:00:00Z", "generated_by": "u", "workspace_id": "w"})");
        QTest::newRow("a byte-order mark") << QByteArray("\xEF\xBB\xBF") + row;
        QTest::newRow("an escaped dataset name") << QByteArray(row).replace("\"units\": []}", "\"\\u0075nits\": []}");
        // Puts a small datasets object ahead of the full one. Both readers must settle a repeated
        // key the same way, and the next row asks the same of a repeated name inside datasets.
        QTest::newRow("datasets twice") << QByteArray(row).replace(
            "\"workspace_id\": \"w1\",", "\"workspace_id\": \"w1\", \"datasets\": {\"x\": []},");
        QTest::newRow("a dataset twice") << QByteArray(row).replace("\"units\": []}",
                                                                    "\"units\": [], \"tenants\": []}");
        QTest::newRow("no datasets") << QByteArray(row).replace("\"datasets\"", "\"sets\"");
        // The second replace closes the added bracket. The pair of braces it looks for occurs only
        // at the end of the text, so the result is still valid JSON and only the shape is wrong.
        QTest::newRow("datasets a list")
            << QByteArray(row).replace("\"datasets\": {", "\"datasets\": [{").replace("}}", "}]}");
        QTest::newRow("a dataset not a list") << QByteArray(row).replace("\"units\": []", "\"units\": {}");
        QTest::newRow("a row that is a list") << QByteArray(row).replace("\"units\": []", "\"units\": [[1]]");
        QTest::newRow("a row that is a number") << QByteArray(row).replace("\"units\": []", "\"units\": [1]");
        QTest::newRow("a count that is text") << QByteArray(row).replace("\"units\": 0", "\"units\": \"0\"");
        // Without its quotes w1 is no JSON value, so this tests a syntax error outside the
        // datasets.
        QTest::newRow("a member that is not JSON")
            << QByteArray(row).replace("\"workspace_id\": \"w1\"", "\"workspace_id\": w1");
        QTest::newRow("text after the object") << row + " {}";
        // The text ends in ]}}, so dropping three characters leaves the last list and both objects
        // around it open.
        QTest::newRow("cut short") << row.left(row.size() - 3);
        QTest::newRow("not an object") << QByteArray("[1, 2]");
    }
    void backupFromTextAsFromTheParsedAnswer()
    {
        QFETCH(QByteArray, text);
        // Puts the whole envelope into one string so that two envelopes can be compared at once
        // and a difference shows up in the failure message. The moment is written in UTC, which
        // takes the local zone out of the comparison.
        const auto summary = [](const WorkspaceBackupEnvelope& envelope) {
            ordered_json all = ordered_json::object();
            all["schema_version"] = envelope.schemaVersion.toStdString();
            all["generated_at"] = envelope.generatedAt.toUTC().toString(Qt::ISODateWithMs).toStdString();
            all["microseconds"] = envelope.generatedAtMicroseconds;
            all["generated_by"] = envelope.generatedBy.toStdString();
            all["workspace_id"] = envelope.workspaceId.toStdString();
            // Each entry is pushed as a [name, value] pair instead of being set as a key, so order
            // and repeated names stay visible. An empty list leaves the key out, on both sides
            // alike.
            for (const auto& [name, count] : envelope.rowCounts)
                all["row_counts"].push_back({name.toStdString(), count});
            for (const auto& [name, columns] : envelope.columns)
                all["columns"].push_back({name.toStdString(), columns.join(QLatin1Char(',')).toStdString()});
            for (const auto& [name, rows] : envelope.datasets) {
                // Starting from an explicit array makes a dataset without rows appear as [] and
                // not as null.
                ordered_json list = ordered_json::array();
                // Parsing each row removes the difference in spacing between the two readers,
                // while ordered_json still keeps the key order, so a changed order would be
                // noticed.
                for (std::size_t i = 0; i < rows.size(); ++i)
                    list.push_back(ordered_json::parse(rows.text(i).toStdString()));
                all["datasets"].push_back({name.toStdString(), list});
            }
            return QString::fromStdString(all.dump());
        };
        // Gives the summary on success and otherwise the error with its full message, so both
        // readers must fail with the same words. Errors that outcomeOf does not catch, such as a
        // failed parse, come through it and are caught here as runtime errors.
        const auto outcome = [&](auto&& read) {
            try {
                QString result;
                const QString kind = outcomeOf([&] { result = summary(read()); });
                return kind == QStringLiteral("ok") ? result : kind;
            } catch (const std::runtime_error& error) {
                return QStringLiteral("other: ") + QString::fromUtf8(error.what());
            }
        };
        const QString fromText = outcome([&] { return workspaceBackupFromText(text); });
        // The parse happens inside the lambda so that text which is not JSON becomes an outcome to
        // compare instead of ending the test.
        const QString fromRow = outcome([&] { return workspaceBackupFromRow(parseJsonBytes(text)); });
        QCOMPARE(fromText, fromRow);
    }

    // A row is read when it is used: one that is not JSON fails then, not when the answer is read.
    void aBackupRowThatIsNotJsonFailsWhenRead()
    {
        // Takes the quotes off y2 in the second payment only, which leaves the brackets and commas
        // around the row intact.
        const WorkspaceBackupEnvelope envelope =
            workspaceBackupFromText(QByteArray(kBackupRow).replace("{\"id\": \"y2\"", "{\"id\": y2"));
        // The broken row still counts, since the reader only has to find where each row begins and
        // ends.
        QCOMPARE(envelope.datasets[1].second.size(), std::size_t(2));
        // The text is returned exactly as it stood in the answer, with its spaces and the bare y2.
        QCOMPARE(QString::fromUtf8(envelope.datasets[1].second.text(1)),
                 QStringLiteral(R"({"id": y2, "amount_minor_units": 5})"));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, parseJsonBytes(envelope.datasets[1].second.text(1)));
    }

    // Takes its rows from backupRules_data further up. Only the kind of error is compared, so the
    // messages may be reworded without touching the table.
    void backupRules()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const ordered_json row = withColumn(json(kBackupRow), column.toStdString(), value);
        QCOMPARE(outcomeKind([&] { workspaceBackupFromRow(row); }), expected);
    }
};

// The mappers need no widgets, so this main creates a QCoreApplication and the tests run without a
// display.
QTEST_GUILESS_MAIN(TestCloseoutMappers)
#include "test_closeout_mappers.moc"
