#include "platform/ui/failure_message.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/rent_charge_failure.h"
#include "production/repositories/tenant_failure.h"

#include <QTest>

#include <exception>
#include <functional>
#include <stdexcept>

namespace {

const QString kFallback = QStringLiteral("Something went wrong. Please try again.");

std::exception_ptr caught(const std::function<void()>& thrower)
{
    try {
        thrower();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(std::function<void()>)

class TestFailureMessage : public QObject {
    Q_OBJECT

private slots:
    void takesTheMessageOfAListedFailureOnly_data()
    {
        QTest::addColumn<std::function<void()>>("thrower");
        QTest::addColumn<QString>("expected");

        QTest::newRow("first listed failure")
            << std::function<void()>([] { throw RentChargeFailure(QStringLiteral("Rent charge failed.")); })
            << QStringLiteral("Rent charge failed.");
        QTest::newRow("later listed failure")
            << std::function<void()>([] { throw PaymentFailure(QStringLiteral("Payment failed.")); })
            << QStringLiteral("Payment failed.");
        QTest::newRow("failure not listed")
            << std::function<void()>([] { throw TenantFailure(QStringLiteral("Tenant failed.")); }) << kFallback;
        QTest::newRow("base repository failure")
            << std::function<void()>([] { throw RepositoryFailure(QStringLiteral("Repository failed.")); })
            << kFallback;
        QTest::newRow("standard exception")
            << std::function<void()>([] { throw std::runtime_error("boom"); }) << kFallback;
        QTest::newRow("not an exception class") << std::function<void()>([] { throw 42; }) << kFallback;
    }

    void takesTheMessageOfAListedFailureOnly()
    {
        QFETCH(std::function<void()>, thrower);
        QFETCH(QString, expected);
        const std::exception_ptr error = caught(thrower);
        QVERIFY(error);
        QCOMPARE((failureMessageOr<RentChargeFailure, PaymentFailure>(error, kFallback)), expected);
    }

    void withNoFailureTypesGivesTheFallback()
    {
        const std::exception_ptr error = caught([] { throw RentChargeFailure(QStringLiteral("Rent charge failed.")); });
        QCOMPARE(failureMessageOr<>(error, kFallback), kFallback);
    }
};

QTEST_GUILESS_MAIN(TestFailureMessage)
#include "test_failure_message.moc"
