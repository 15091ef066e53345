#include "production/mappers/mapper_test_support.h"
#include "production/supabase/mappers/late_fee_mapper.h"
#include "production/supabase/mappers/other_charge_mapper.h"
#include "production/supabase/mappers/payment_mapper.h"
#include "production/supabase/mappers/rent_charge_mapper.h"
#include "production/supabase/mappers/row_reading.h"
#include "production/supabase/mappers/utility_mapper.h"

#include <QTest>

using nlohmann::ordered_json;

namespace {

const char* kRentChargeRow =
    R"({"id": "r1", "workspace_id": "w1", "tenancy_id": "t1", "due_date": "2026-03-05",
    "amount_minor_units": 1500000, "status": "pending", "created_at": "2026-03-01T00:00:00+00:00",
    "updated_at": "2026-03-01T00:00:00+00:00", "charge_id": null})";

const char* kOtherChargeRow = R"({"id": "o1", "workspace_id": "w1", "tenancy_id": "t1", "charge_id": "c1",
    "description": "Plumbing", "amount_minor_units": 75050, "status": "partial", "charge_date": "2026-03-10",
    "created_at": "2026-03-10T04:00:00+00:00", "updated_at": "2026-03-10T04:00:00+00:00"})";

const char* kLateFeeRuleRow =
    R"({"id": "l1", "workspace_id": "w1", "tenancy_id": "t1", "fee_type": "daily_interest",
    "fee_value": 25, "grace_period_days": 3, "cap_minor_units": null,
    "created_at": "2026-03-01T00:00:00Z", "updated_at": "2026-03-01T00:00:00Z"})";

const char* kLateFeeChargeRow = R"({"id": "f1", "workspace_id": "w1", "tenancy_id": "t1", "charge_id": "c2",
    "source_rent_charge_id": "r1", "amount_minor_units": 50000, "status": "unpaid",
    "created_at": "2026-03-09T00:00:00Z", "updated_at": "2026-03-09T00:00:00Z"})";

const char* kAdjustmentRow = R"({"id": "a1", "late_fee_charge_id": "f1", "reason_code": "waived",
    "reason": "First delay", "created_at": "2026-03-10T00:00:00Z"})";

const char* kPaymentRow =
    R"({"id": "y1", "workspace_id": "w1", "tenancy_id": "t1", "amount_minor_units": 1500000,
    "method": "security_deposit", "paid_at": "2026-03-05T09:15:00", "reference_note": null,
    "created_at": "2026-03-05T03:45:00.123+00:00", "updated_at": "2026-03-05T03:45:00.123+00:00"})";

const char* kAllocationRow = R"({"id": "x1", "workspace_id": "w1", "payment_id": "y1", "rent_charge_id": "r1",
    "charge_id": null, "amount_minor_units": 1500000, "created_at": "2026-03-05T03:45:00Z"})";

const char* kSnapshotRow = R"({"payment_id": "y1", "workspace_id": "w1", "receipt_number": "RCPT-000042",
    "tenant_name": "Asha Rao", "property_name": "Lotus Court", "unit_label": "A-101", "workspace_name": "Rao Rentals",
    "created_at": "2026-03-05T03:45:00Z"})";

const char* kUtilityConfigRow =
    R"({"id": "g1", "workspace_id": "w1", "unit_id": "u1", "utility_type": "electricity",
    "billing_mode": "metered", "meter_number": "MTR-9", "default_rate_minor_units": 850.0,
    "default_fixed_charge_minor_units": null, "auto_bill_start_date": "2026-04-01"})";

const char* kUtilityChargeRow = R"({"id": "b1", "workspace_id": "w1", "unit_id": "u1", "tenancy_id": "t1",
    "utility_type": "electricity", "billing_mode": "metered", "period_start": "2026-03-01",
    "period_end": "2026-03-31", "previous_reading": 1000.000, "current_reading": 1123.456, "rate_minor_units": 850,
    "fixed_charge_minor_units": null, "total_amount_minor_units": 104938, "status": "unpaid", "charge_id": "c3",
    "created_at": "2026-04-01T00:00:00Z", "meter_number_snapshot": "MTR-9"})";

} // namespace

class TestLedgerMappers : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { useIndiaAsLocalZone(); }

    void rentCharges()
    {
        const ordered_json row = json(kRentChargeRow);
        const RentCharge charge = rentChargeFromRow(row);
        QCOMPARE(charge.id, QStringLiteral("r1"));
        QCOMPARE(charge.tenancyId, QStringLiteral("t1"));
        QCOMPARE(charge.chargeId, std::nullopt);
        QCOMPARE(charge.dueDate, QDate(2026, 3, 5));
        QCOMPARE(charge.amountMinorUnits, qint64(1500000));
        QCOMPARE(charge.status, RentChargeStatus::pending);
        QCOMPARE(charge.createdAt, QDateTime(QDate(2026, 3, 1), QTime(5, 30)));
        // The amount is a truncated number here, unlike a payment's.
        QCOMPARE(rentChargeFromRow(withColumn(row, "amount_minor_units", "1500000.0")).amountMinorUnits,
                 qint64(1500000));
        QCOMPARE(outcomeKind([&] { rentChargeFromRow(withColumn(row, "status", "\"waived\"")); }),
                 QStringLiteral("argument"));
        QCOMPARE(outcomeKind([&] { rentChargeFromRow(withColumn(row, "updated_at", "")); }), QStringLiteral("type"));
        // A monthly charge has no part-period; a first part-period's charge names its last day.
        QCOMPARE(charge.firstPartPeriodEnd, std::nullopt);
        QCOMPARE(rentChargeFromRow(withColumn(row, "first_part_period_end", "\"2026-04-04\"")).firstPartPeriodEnd,
                 std::optional<QDate>(QDate(2026, 4, 4)));
        // What a tenancy's end took off the charge: 0 until an end takes something.
        QCOMPARE(charge.cancelledAtEndMinorUnits, qint64(0));
        QCOMPARE(rentChargeFromRow(withColumn(row, "cancelled_at_end_minor_units", "850000")).cancelledAtEndMinorUnits,
                 qint64(850000));
    }

    void otherCharges()
    {
        const ordered_json row = json(kOtherChargeRow);
        const OtherCharge charge = otherChargeFromRow(row);
        QCOMPARE(charge.chargeId, QStringLiteral("c1"));
        QCOMPARE(charge.description, QStringLiteral("Plumbing"));
        QCOMPARE(charge.amountMinorUnits, qint64(75050));
        QCOMPARE(charge.chargeDate, QDate(2026, 3, 10));
        QCOMPARE(outcomeOf([&] { otherChargeFromRow(withColumn(row, "status", "\"void\"")); }),
                 QStringLiteral("argument: Unknown other_charges status from database: void"));
        QCOMPARE(outcomeKind([&] { otherChargeFromRow(withColumn(row, "amount_minor_units", "75050.0")); }),
                 QStringLiteral("type"));
    }

    void lateFees()
    {
        const LateFeeRule rule = lateFeeRuleFromRow(json(kLateFeeRuleRow));
        QCOMPARE(rule.feeType, LateFeeType::dailyInterest);
        QCOMPARE(rule.feeValue, qint64(25));
        QCOMPARE(rule.gracePeriodDays, 3);
        QCOMPARE(rule.capMinorUnits, std::nullopt);
        QCOMPARE(lateFeeRuleFromRow(withColumn(json(kLateFeeRuleRow), "cap_minor_units", "20000")).capMinorUnits,
                 std::optional<qint64>(20000));
        QCOMPARE(outcomeOf([] { lateFeeRuleFromRow(withColumn(json(kLateFeeRuleRow), "fee_type", "\"Flat\"")); }),
                 QStringLiteral("argument: Unknown late fee_type from database: Flat"));

        const ordered_json chargeRow = json(kLateFeeChargeRow);
        QVERIFY(!lateFeeChargeFromRow(chargeRow).adjustment);
        QCOMPARE(lateFeeChargeFromRow(chargeRow).sourceRentChargeId, QStringLiteral("r1"));
        const ordered_json adjustment = json(kAdjustmentRow);
        QVERIFY(lateFeeChargeFromRow(chargeRow, &adjustment).adjustment);
        QCOMPARE(outcomeOf([&] { lateFeeChargeFromRow(withColumn(chargeRow, "status", "\"waived\"")); }),
                 QStringLiteral("argument: Unknown late fee charge status from database: waived"));
        QCOMPARE(
            outcomeOf([] { lateFeeAdjustmentFromRow(withColumn(json(kAdjustmentRow), "reason_code", "\"void\"")); }),
            QStringLiteral("argument: Unknown late fee adjustment reason_code from database: void"));
    }

    void anAdjustmentWithoutReasonFailsTheLateFeeList()
    {
        const ordered_json charges = ordered_json::array({json(kLateFeeChargeRow), json(kLateFeeChargeRow)});
        const ordered_json badAdjustment = withColumn(json(kAdjustmentRow), "reason", "null");
        const auto readAll = [&] {
            int index = 0;
            return mapRows(charges, [&](const ordered_json& row) {
                return lateFeeChargeFromRow(row, index++ == 1 ? &badAdjustment : nullptr);
            });
        };
        QCOMPARE(outcomeKind(readAll), QStringLiteral("type"));
    }

    void lateFeeRuleWriteObject()
    {
        QCOMPARE(dumped(lateFeeRuleToRow(LateFeeType::percentage, 150, 5, std::nullopt)),
                 QStringLiteral(
                     R"({"fee_type":"percentage","fee_value":150,"grace_period_days":5,"cap_minor_units":null})"));
        QCOMPARE(dumped(lateFeeRuleToRow(LateFeeType::dailyInterest, 10, 0, 50000)),
                 QStringLiteral(
                     R"({"fee_type":"daily_interest","fee_value":10,"grace_period_days":0,"cap_minor_units":50000})"));
    }

    void payments()
    {
        const ordered_json row = json(kPaymentRow);
        const Payment payment = paymentFromRow(row);
        QCOMPARE(payment.id, QStringLiteral("y1"));
        QCOMPARE(payment.workspaceId, QStringLiteral("w1"));
        QCOMPARE(payment.tenancyId, QStringLiteral("t1"));
        QCOMPARE(payment.amountMinorUnits, qint64(1500000));
        QCOMPARE(payment.method, PaymentMethod::securityDeposit);
        QCOMPARE(payment.referenceNote, std::nullopt);
        // Wall-clock time: the fields as written, not shifted by the local zone.
        QCOMPARE(payment.paidAt.date(), QDate(2026, 3, 5));
        QCOMPARE(payment.paidAt.time(), QTime(9, 15));
        QCOMPARE(outcomeKind([&] { paymentFromRow(withColumn(row, "amount_minor_units", "1500000.0")); }),
                 QStringLiteral("type"));
        QCOMPARE(outcomeKind([&] { paymentFromRow(withColumn(row, "created_at", "")); }), QStringLiteral("type"));
    }

    void anUnknownMethodFailsThePaymentList()
    {
        const ordered_json rows =
            ordered_json::array({json(kPaymentRow), withColumn(json(kPaymentRow), "method", "\"card\"")});
        QCOMPARE(outcomeOf([&] { mapRows(rows, paymentFromRow); }),
                 QStringLiteral("argument: Unknown payments.method value: card"));
    }

    void allocationsAndSnapshots()
    {
        const PaymentAllocation allocation = paymentAllocationFromRow(json(kAllocationRow));
        QCOMPARE(allocation.paymentId, QStringLiteral("y1"));
        QCOMPARE(allocation.rentChargeId, std::optional<QString>("r1"));
        QCOMPARE(allocation.chargeId, std::nullopt);
        QCOMPARE(allocation.amountMinorUnits, qint64(1500000));
        QCOMPARE(outcomeKind([] { paymentAllocationFromRow(withColumn(json(kAllocationRow), "id", "")); }),
                 QStringLiteral("type"));

        const PaymentReceiptSnapshot snapshot = paymentReceiptSnapshotFromRow(json(kSnapshotRow));
        QCOMPARE(snapshot.receiptNumber, QStringLiteral("RCPT-000042"));
        QCOMPARE(snapshot.tenantName, QStringLiteral("Asha Rao"));
        QCOMPARE(snapshot.propertyName, QStringLiteral("Lotus Court"));
        QCOMPARE(snapshot.unitLabel, QStringLiteral("A-101"));
        QCOMPARE(outcomeKind(
                     [] { paymentReceiptSnapshotFromRow(withColumn(json(kSnapshotRow), "workspace_name", "null")); }),
                 QStringLiteral("type"));
    }

    void utilityConfigs()
    {
        const UtilityConfig config = utilityConfigFromRow(json(kUtilityConfigRow));
        QCOMPARE(config.id, QStringLiteral("g1"));
        QCOMPARE(config.utilityType, UtilityType::electricity);
        QCOMPARE(config.billingMode, UtilityBillingMode::metered);
        QCOMPARE(config.meterNumber, std::optional<QString>("MTR-9"));
        QCOMPARE(config.defaultRateMinorUnits, std::optional<qint64>(850));
        QCOMPARE(config.defaultFixedChargeMinorUnits, std::nullopt);
        QCOMPARE(config.autoBillStartDate, std::optional<QDate>(QDate(2026, 4, 1)));
        QCOMPARE(
            outcomeKind([] { utilityConfigFromRow(withColumn(json(kUtilityConfigRow), "utility_type", "\"gas\"")); }),
            QStringLiteral("argument"));
    }

    void utilityCharges()
    {
        const ordered_json row = json(kUtilityChargeRow);
        const UtilityCharge charge = utilityChargeFromRow(row);
        QCOMPARE(charge.unitId, QStringLiteral("u1"));
        QCOMPARE(charge.tenancyId, std::optional<QString>("t1"));
        QCOMPARE(charge.periodStart, QDate(2026, 3, 1));
        QCOMPARE(charge.periodEnd, QDate(2026, 3, 31));
        QCOMPARE(charge.previousReadingMilliUnits, std::optional<qint64>(1000000));
        QCOMPARE(charge.currentReadingMilliUnits, std::optional<qint64>(1123456));
        QCOMPARE(charge.rateMinorUnits, std::optional<qint64>(850));
        QCOMPARE(charge.totalAmountMinorUnits, qint64(104938));
        QCOMPARE(charge.status, std::optional<UtilityChargeStatus>(UtilityChargeStatus::unpaid));
        QCOMPARE(charge.chargeId, std::optional<QString>("c3"));
        QCOMPARE(charge.meterNumberSnapshot, std::optional<QString>("MTR-9"));
        // No status column is no status, not unpaid.
        QCOMPARE(utilityChargeFromRow(withColumn(row, "status", "")).status, std::nullopt);
        QCOMPARE(utilityChargeFromRow(withColumn(row, "status", "null")).status, std::nullopt);
        QCOMPARE(outcomeKind([&] { utilityChargeFromRow(withColumn(row, "status", "\"overdue\"")); }),
                 QStringLiteral("argument"));
    }

    void readingColumns_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected"); // thousandths, "none" or "type"
        QTest::newRow("whole number") << "1234"
                                      << "1234000";
        QTest::newRow("one thousandth") << "0.001"
                                        << "1";
        QTest::newRow("half") << "12.5"
                              << "12500";
        QTest::newRow("trailing zeros of the scale") << "1234.500"
                                                     << "1234500";
        QTest::newRow("three decimals exact") << "1234.567"
                                              << "1234567";
        QTest::newRow("no binary rounding") << "0.3"
                                            << "300";
        QTest::newRow("largest numeric(14,3)") << "99999999999.999"
                                               << "99999999999999";
        QTest::newRow("negative") << "-0.25"
                                  << "-250";
        QTest::newRow("four decimals") << "12.3456"
                                       << "none";
        QTest::newRow("exponent, too large") << "1e20"
                                             << "none";
        QTest::newRow("null") << "null"
                              << "none";
        QTest::newRow("missing") << ""
                                 << "none";
        QTest::newRow("whole number beyond 64 bits in thousandths") << "9223372036854776"
                                                                    << "none";
        QTest::newRow("text") << "\"12.5\""
                              << "type";
    }
    void readingColumns()
    {
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const ordered_json row = withColumn(json(kUtilityChargeRow), "current_reading", value);
        std::optional<qint64> reading;
        const QString kind = outcomeKind([&] { reading = utilityChargeFromRow(row).currentReadingMilliUnits; });
        if (expected == QLatin1String("type")) {
            QCOMPARE(kind, QStringLiteral("type"));
            return;
        }
        QCOMPARE(kind, QStringLiteral("ok"));
        QCOMPARE(reading,
                 expected == QLatin1String("none") ? std::nullopt : std::optional<qint64>(expected.toLongLong()));
    }

    void rentChargeParameters()
    {
        QCOMPARE(dumped(rentChargeToRpcParams(1500000, QDate(2026, 4, 5), "t1", "w1")),
                 QStringLiteral(R"({"p_workspace_id":"w1","p_tenancy_id":"t1","p_due_date":"2026-04-05",)"
                                R"("p_amount_minor_units":1500000})"));
    }

    void utilityConfigWriteObjects()
    {
        UtilityConfigSettings values;
        values.billingMode = UtilityBillingMode::fixed;
        values.defaultFixedChargeMinorUnits = 50000;
        values.autoBillStartDate = QDate(2026, 4, 1);
        QCOMPARE(dumped(utilityConfigToUpdateRow(values)),
                 QStringLiteral(R"({"billing_mode":"fixed","meter_number":null,"default_rate_minor_units":null,)"
                                R"("default_fixed_charge_minor_units":50000,"auto_bill_start_date":"2026-04-01"})"));
        values.billingMode = UtilityBillingMode::metered;
        values.meterNumber = QStringLiteral("MTR-9");
        values.defaultRateMinorUnits = 850;
        values.defaultFixedChargeMinorUnits.reset();
        values.autoBillStartDate.reset();
        QCOMPARE(dumped(utilityConfigToInsertRow(UtilityType::water, values)),
                 QStringLiteral(R"({"utility_type":"water","billing_mode":"metered","meter_number":"MTR-9",)"
                                R"("default_rate_minor_units":850,"default_fixed_charge_minor_units":null,)"
                                R"("auto_bill_start_date":null})"));
    }

    void utilityChargeParameters()
    {
        UtilityBillFigures bill;
        bill.periodStart = QDate(2026, 3, 1);
        bill.periodEnd = QDate(2026, 3, 31);
        bill.previousReadingMilliUnits = 1000000;
        bill.currentReadingMilliUnits = 1123450;
        bill.rateMinorUnits = 850;
        bill.totalAmountMinorUnits = 104933;
        QCOMPARE(dumped(utilityChargeToRpcParams(UtilityType::electricity, UtilityBillingMode::metered, bill, "u1",
                                                 std::nullopt, "w1")),
                 QStringLiteral(R"({"p_workspace_id":"w1","p_unit_id":"u1","p_tenancy_id":null,)"
                                R"("p_utility_type":"electricity","p_billing_mode":"metered",)"
                                R"("p_period_start":"2026-03-01","p_period_end":"2026-03-31",)"
                                R"("p_previous_reading":"1000","p_current_reading":"1123.45",)"
                                R"("p_rate_minor_units":850,"p_fixed_charge_minor_units":null,)"
                                R"("p_total_amount_minor_units":104933})"));
    }
};

QTEST_GUILESS_MAIN(TestLedgerMappers)
#include "test_ledger_mappers.moc"
