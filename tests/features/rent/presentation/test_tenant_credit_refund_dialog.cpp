// The refund dialog sends the key of its values with every try, so a refund booked although its
// answer was lost is not booked again; a change of a field makes a new key.

#include "app/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/tenant_credit_refund_dialog.h"
#include "production/repositories/tenant_credit_failure.h"
#include "support/dialog_test_kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

using namespace dialogkit;

namespace {

struct Tries {
    ScriptedAnswer<bool> answer{true};
    QStringList keys;
    QList<qint64> amounts;

    TenantCreditRefundDialog::Submit callback()
    {
        return [this](qint64 amount, std::optional<QString>, QString key) {
            amounts.append(amount);
            keys.append(key);
            return answer.nextIgnoringValue();
        };
    }
};

} // namespace

class TestTenantCreditRefundDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
    }

    void aTryAgainCarriesTheSameKeyUntilAFieldChanges()
    {
        DialogWindow w;
        Tries tries;
        tries.answer.failWith(std::runtime_error("the answer was lost"));
        auto outcome = collect(TenantCreditRefundDialog::show(w.home, tries.callback(), 500000));
        auto* dialog = w.top<TenantCreditRefundDialog>();
        QTest::keyClicks(dialog->amountField()->lineEdit(), QStringLiteral("1200"));
        QTest::keyClicks(dialog->noteField()->lineEdit(), QStringLiteral("UPI"));
        const QString key = dialog->refundKey();
        QVERIFY(!key.isEmpty());

        dialog->submit();
        QTRY_COMPARE(dialog->generalError(),
                     QStringLiteral("Something went wrong recording this refund. Please try again."));
        QTRY_VERIFY(!dialog->isSubmitting());
        dialog->submit();
        QTRY_COMPARE(tries.keys.size(), 2);
        QTRY_VERIFY(!dialog->isSubmitting());
        QCOMPARE(tries.keys, (QStringList{key, key}));
        QCOMPARE(tries.amounts, (QList<qint64>{120000, 120000}));

        QTest::keyClicks(dialog->noteField()->lineEdit(), QStringLiteral(" 88"));
        const QString afterNote = dialog->refundKey();
        QVERIFY(afterNote != key);
        QTest::keyClick(dialog->amountField()->lineEdit(), Qt::Key_Backspace);
        QVERIFY(dialog->refundKey() != afterNote && dialog->refundKey() != key);

        tries.answer.succeedWith(true);
        const QString last = dialog->refundKey();
        dialog->submit();
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value, std::optional<bool>(true));
        QCOMPARE(tries.keys.last(), last);
        QCOMPARE(tries.amounts.last(), 12000);
    }
};

QTEST_MAIN(TestTenantCreditRefundDialog)
#include "test_tenant_credit_refund_dialog.moc"
