#include "production/entities/enumerations.h"
#include "production/entities/rent_charge.h"
#include "production/entities/security_deposit.h"

#include <QTest>

#include <stdexcept>

namespace {

template <typename E>
void checkWords(std::initializer_list<std::pair<E, const char*>> table)
{
    int index = 0;
    for (const auto& [value, word] : table) {
        QCOMPARE(static_cast<int>(value), index++);
        QCOMPARE(wireWord(value), QString::fromLatin1(word));
        const auto parsed = enumFromWord<E>(QString::fromLatin1(word));
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, value);
    }
    QCOMPARE(static_cast<int>(WireEnumTraits<E>::kWords.size()), index);
}

QString errorOf(auto&& call)
{
    try {
        call();
    } catch (const std::invalid_argument& error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("<no error>");
}

RentCharge chargeDue(const QDate& due, RentChargeStatus status)
{
    RentCharge charge;
    charge.dueDate = due;
    charge.status = status;
    return charge;
}

} // namespace

class TestEntities : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void wireWordsAndIndexes()
    {
        checkWords<PaymentMethod>({{PaymentMethod::upi, "upi"},
                                   {PaymentMethod::bank, "bank"},
                                   {PaymentMethod::cash, "cash"},
                                   {PaymentMethod::securityDeposit, "security_deposit"},
                                   {PaymentMethod::creditAdjustment, "credit_adjustment"}});
        checkWords<LateFeeType>({{LateFeeType::flat, "flat"},
                                 {LateFeeType::percentage, "percentage"},
                                 {LateFeeType::dailyInterest, "daily_interest"}});
        checkWords<PayableChargeType>({{PayableChargeType::rent, "rent"},
                                       {PayableChargeType::utility, "utility"},
                                       {PayableChargeType::lateFee, "late_fee"},
                                       {PayableChargeType::other, "other"}});
        checkWords<SecurityDepositTransactionType>({{SecurityDepositTransactionType::received, "received"},
                                                    {SecurityDepositTransactionType::deduction, "deduction"},
                                                    {SecurityDepositTransactionType::refund, "refund"}});
        checkWords<TenancyState>(
            {{TenancyState::upcoming, "upcoming"}, {TenancyState::active, "active"}, {TenancyState::ended, "ended"}});
        checkWords<RentChargeStatus>({{RentChargeStatus::pending, "pending"},
                                      {RentChargeStatus::partial, "partial"},
                                      {RentChargeStatus::paid, "paid"},
                                      {RentChargeStatus::overdue, "overdue"}});
        checkWords<OtherChargeStatus>({{OtherChargeStatus::unpaid, "unpaid"},
                                       {OtherChargeStatus::partial, "partial"},
                                       {OtherChargeStatus::paid, "paid"}});
        checkWords<LateFeeChargeStatus>({{LateFeeChargeStatus::unpaid, "unpaid"},
                                         {LateFeeChargeStatus::partial, "partial"},
                                         {LateFeeChargeStatus::paid, "paid"}});
        checkWords<LateFeeAdjustmentReason>({{LateFeeAdjustmentReason::waived, "waived"},
                                             {LateFeeAdjustmentReason::reversed, "reversed"},
                                             {LateFeeAdjustmentReason::corrected, "corrected"}});
        checkWords<UtilityType>({{UtilityType::electricity, "electricity"}, {UtilityType::water, "water"}});
        checkWords<UtilityBillingMode>(
            {{UtilityBillingMode::metered, "metered"}, {UtilityBillingMode::fixed, "fixed"}});
        checkWords<UtilityChargeStatus>({{UtilityChargeStatus::unpaid, "unpaid"},
                                         {UtilityChargeStatus::partial, "partial"},
                                         {UtilityChargeStatus::paid, "paid"}});
        checkWords<SecurityDepositState>(
            {{SecurityDepositState::active, "active"}, {SecurityDepositState::settled, "settled"}});
        checkWords<TenantCreditSource>({{TenantCreditSource::prorationOverpayment, "proration_overpayment"}});
        checkWords<TenantCreditState>(
            {{TenantCreditState::active, "active"}, {TenantCreditState::refunded, "refunded"}});
        checkWords<TenantCreditTransactionType>(
            {{TenantCreditTransactionType::issued, "issued"}, {TenantCreditTransactionType::refunded, "refunded"}});
        checkWords<WorkspaceRole>({{WorkspaceRole::owner, "owner"}, {WorkspaceRole::staff, "staff"}});
        checkWords<PropertyType>(
            {{PropertyType::residential, "residential"}, {PropertyType::commercial, "commercial"}});
    }

    void explicitListErrors_data()
    {
        QTest::addColumn<QString>("actual");
        QTest::addColumn<QString>("expected");
        const auto word = QStringLiteral("card");
        QTest::newRow("payments.method") << errorOf([&] { paymentMethodFromDbValue(word); })
                                         << QStringLiteral("Unknown payments.method value: card");
        QTest::newRow("other charge status") << errorOf([&] { enumFromList<OtherChargeStatus>(word); })
                                             << QStringLiteral("Unknown other_charges status from database: card");
        QTest::newRow("late fee status") << errorOf([&] { enumFromList<LateFeeChargeStatus>(word); })
                                         << QStringLiteral("Unknown late fee charge status from database: card");
        QTest::newRow("adjustment reason")
            << errorOf([&] { enumFromList<LateFeeAdjustmentReason>(word); })
            << QStringLiteral("Unknown late fee adjustment reason_code from database: card");
        QTest::newRow("fee type") << errorOf([&] { enumFromList<LateFeeType>(word); })
                                  << QStringLiteral("Unknown late fee_type from database: card");
        QTest::newRow("credit source") << errorOf([&] { enumFromList<TenantCreditSource>(word); })
                                       << QStringLiteral("Unknown tenant_credits source from database: card");
        QTest::newRow("credit state") << errorOf([&] { enumFromList<TenantCreditState>(word); })
                                      << QStringLiteral("Unknown tenant_credits state from database: card");
        QTest::newRow("credit transaction type")
            << errorOf([&] { enumFromList<TenantCreditTransactionType>(word); })
            << QStringLiteral("Unknown tenant_credit_transactions type from database: card");
        // Comparisons are case-sensitive.
        QTest::newRow("upper-case method") << errorOf([] { paymentMethodFromDbValue(QStringLiteral("UPI")); })
                                           << QStringLiteral("Unknown payments.method value: UPI");
        QTest::newRow("by name") << errorOf([] { enumFromName<TenancyState>(QStringLiteral("Active")); })
                                 << QStringLiteral("Invalid TenancyState value: Active");
        QTest::newRow("by name, empty") << errorOf([] { enumFromName<UtilityType>(QString()); })
                                        << QStringLiteral("Invalid UtilityType value: ");
    }
    void explicitListErrors()
    {
        QFETCH(QString, actual);
        QFETCH(QString, expected);
        QCOMPARE(actual, expected);
    }

    void lenientEnumerations()
    {
        QCOMPARE(propertyTypeFromWord(QStringLiteral("commercial")), PropertyType::commercial);
        QCOMPARE(propertyTypeFromWord(QStringLiteral("Commercial")), PropertyType::residential);
        QCOMPARE(propertyTypeFromWord(QStringLiteral("warehouse")), PropertyType::residential);
        QCOMPARE(propertyTypeFromWord(QString()), PropertyType::residential);
        QCOMPARE(workspaceRoleFromWord(QStringLiteral("owner")), std::optional(WorkspaceRole::owner));
        QCOMPARE(workspaceRoleFromWord(QStringLiteral("staff")), std::optional(WorkspaceRole::staff));
        QCOMPARE(workspaceRoleFromWord(QStringLiteral("Owner")), std::nullopt);
        QCOMPARE(workspaceRoleFromWord(QStringLiteral("admin")), std::nullopt);
        QCOMPARE(workspaceRoleFromWord(std::nullopt), std::nullopt);
    }

    void effectiveStatus_data()
    {
        QTest::addColumn<int>("dueInDays");
        QTest::addColumn<RentChargeStatus>("stored");
        QTest::addColumn<RentChargeStatus>("expected");
        QTest::newRow("pending due yesterday") << -1 << RentChargeStatus::pending << RentChargeStatus::overdue;
        QTest::newRow("pending due today") << 0 << RentChargeStatus::pending << RentChargeStatus::pending;
        QTest::newRow("pending due tomorrow") << 1 << RentChargeStatus::pending << RentChargeStatus::pending;
        QTest::newRow("partial due last month") << -31 << RentChargeStatus::partial << RentChargeStatus::partial;
        QTest::newRow("paid long ago") << -400 << RentChargeStatus::paid << RentChargeStatus::paid;
        QTest::newRow("stored overdue in future") << 5 << RentChargeStatus::overdue << RentChargeStatus::overdue;
    }
    void effectiveStatus()
    {
        QFETCH(int, dueInDays);
        QFETCH(RentChargeStatus, stored);
        QFETCH(RentChargeStatus, expected);
        const QDateTime now(QDate(2026, 3, 15), QTime(0, 0, 1));
        QCOMPARE(chargeDue(now.date().addDays(dueInDays), stored).effectiveStatusAt(now), expected);
        // The day counts, not the hour: late in the evening the same holds.
        const QDateTime evening(QDate(2026, 3, 15), QTime(23, 59, 59));
        QCOMPARE(chargeDue(evening.date().addDays(dueInDays), stored).effectiveStatusAt(evening), expected);
    }

    void depositBalance()
    {
        QCOMPARE(computeSecurityDepositBalance({}), qint64(0));
        using T = SecurityDepositTransactionType;
        QList<SecurityDepositTransaction> list{
            {T::received, 10000, QDate(2026, 1, 1), {}},
            {T::deduction, 2500, QDate(2026, 2, 1), QStringLiteral("Paint")},
            {T::refund, 7500, QDate(2026, 2, 2), {}},
        };
        QCOMPARE(computeSecurityDepositBalance(list), qint64(0));
        list.append({T::refund, 100, QDate(2026, 2, 3), {}});
        QCOMPARE(computeSecurityDepositBalance(list), qint64(-100));
    }
};

QTEST_GUILESS_MAIN(TestEntities)
#include "test_entities.moc"
