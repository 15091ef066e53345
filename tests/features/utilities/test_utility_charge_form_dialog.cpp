#include "app/theme/app_theme.h"
#include "core/utils/number_input.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "features/utilities/presentation/utility_charge_form_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/window_layers.h"
#include "production/meter_reading.h"
#include "production/repositories/utility_charge_failure.h"

#include "utility_test_kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

using ChargeSubmit = ScriptedSubmit<UtilityBillFigures, UtilityCharge>;

namespace {

const QDate kToday(2026, 4, 10);

UtilityConfig config(UtilityBillingMode mode)
{
    UtilityConfig c;
    c.id = QStringLiteral("cfg");
    c.utilityType = UtilityType::electricity;
    c.billingMode = mode;
    c.meterNumber = QStringLiteral("MTR-1");
    if (mode == UtilityBillingMode::metered)
        c.defaultRateMinorUnits = 850;
    else
        c.defaultFixedChargeMinorUnits = 125050;
    return c;
}

UtilityCharge billEnding(QDate start, QDate end, std::optional<qint64> currentReading)
{
    UtilityCharge b;
    b.id = QStringLiteral("bill");
    b.periodStart = start;
    b.periodEnd = end;
    b.currentReadingMilliUnits = currentReading;
    return b;
}

struct Window : UtilityTestWindow {

    UtilityChargeFormDialog* open(UtilityBillingMode mode, std::optional<UtilityCharge> last, ChargeSubmit& submit,
                                  UtilityType type = UtilityType::electricity)
    {
        auto dialog =
            std::make_unique<UtilityChargeFormDialog>(type, config(mode), std::move(last), submit.callback(), kToday);
        UtilityChargeFormDialog* shown = dialog.get();
        outcome = dialogkit::collect(layers.navigator()->showDialog<UtilityCharge>(std::move(dialog)));
        return shown;
    }

    std::shared_ptr<dialogkit::Outcome<UtilityCharge>> outcome;
};

} // namespace

class TestUtilityChargeFormDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void defaultPeriodAndPreviousReading_data()
    {
        QTest::addColumn<std::optional<UtilityCharge>>("last");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("previous");
        QTest::newRow("first bill") << std::optional<UtilityCharge>() << QDate(2026, 4, 1) << QDate(2026, 4, 30) << "";
        QTest::newRow("after January") << std::optional(billEnding(QDate(2026, 1, 1), QDate(2026, 1, 31), 1200500))
                                       << QDate(2026, 2, 1) << QDate(2026, 2, 28) << "1200.5";
        QTest::newRow("leap February") << std::optional(billEnding(QDate(2024, 1, 1), QDate(2024, 1, 31), {}))
                                       << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "";
    }

    void defaultPeriodAndPreviousReading()
    {
        QFETCH(std::optional<UtilityCharge>, last);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, previous);
        Window w;
        ChargeSubmit submit;
        UtilityChargeFormDialog* dialog = w.open(UtilityBillingMode::metered, last, submit);
        QCOMPARE(dialog->title(), QStringLiteral("Add Electricity bill"));
        QCOMPARE(dialog->periodStart(), start);
        QCOMPARE(dialog->periodEnd(), end);
        QCOMPARE(dialog->periodStartField()->date(), start);
        QCOMPARE(dialog->periodEndField()->firstDate(), start);
        QCOMPARE(dialog->previousReadingField()->text(), previous);
        QVERIFY(dialog->currentReadingField()->text().isEmpty());
        QCOMPARE(dialog->rateField()->text(), QStringLiteral("8.5"));
        QVERIFY(dialog->fixedChargeField()->text().isEmpty());
    }

    void movingTheStartPastTheEndMovesTheEnd()
    {
        Window w;
        ChargeSubmit submit;
        UtilityChargeFormDialog* dialog = w.open(UtilityBillingMode::metered, std::nullopt, submit);
        dialog->pickPeriodStart(QDate(2026, 6, 15));
        QCOMPARE(dialog->periodEnd(), QDate(2026, 6, 30));
        QCOMPARE(dialog->periodEndField()->date(), QDate(2026, 6, 30));
        QCOMPARE(dialog->periodEndField()->firstDate(), QDate(2026, 6, 15));
        dialog->pickPeriodStart(QDate(2026, 5, 2));
        QCOMPARE(dialog->periodEnd(), QDate(2026, 6, 30));
        dialog->pickPeriodEnd(QDate(2026, 5, 31));
        QCOMPARE(dialog->periodEnd(), QDate(2026, 5, 31));
    }

    void meteredPreviewAndSubmit_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<QString>("consumption");
        QTest::addColumn<QString>("total");
        QTest::addColumn<qint64>("sentTotal");
        QTest::addColumn<std::optional<qint64>>("sentFixed");
        QTest::newRow("no fixed charge") << "1200.5"
                                         << "1350"
                                         << ""
                                         << "Consumption: 149.5 units"
                                         << "Total: ₹1,271" << qint64(127075) << std::optional<qint64>();
        QTest::newRow("with a fixed charge") << "1200.5"
                                             << "1350"
                                             << "50"
                                             << "Consumption: 149.5 units"
                                             << "Total: ₹1,321" << qint64(132075) << std::optional<qint64>(5000);
        QTest::newRow("equal readings") << "1500"
                                        << "1500"
                                        << ""
                                        << "Consumption: 0 units"
                                        << "Total: ₹0" << qint64(0) << std::optional<qint64>();
        QTest::newRow("a fixed charge that is no number counts as none")
            << "10"
            << "20"
            << "x"
            << "Consumption: 10 units"
            << "Total: ₹85" << qint64(8500) << std::optional<qint64>();
    }

    void meteredPreviewAndSubmit()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, fixed);
        QFETCH(QString, consumption);
        QFETCH(QString, total);
        QFETCH(qint64, sentTotal);
        QFETCH(std::optional<qint64>, sentFixed);
        Window w;
        ChargeSubmit submit;
        UtilityCharge stored;
        stored.id = QStringLiteral("stored");
        submit.answer.succeedWith(stored);
        UtilityChargeFormDialog* dialog = w.open(UtilityBillingMode::metered, std::nullopt, submit);
        type(dialog->previousReadingField(), previous);
        type(dialog->currentReadingField(), current);
        type(dialog->fixedChargeField(), fixed);
        QCOMPARE(dialog->consumptionText(), consumption);
        QCOMPARE(dialog->totalText(), total);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(w.outcome->arrived);
        QCOMPARE(w.outcome->value->id, QStringLiteral("stored"));
        const UtilityBillFigures& sent = submit.lastCall();
        QCOMPARE(sent.periodStart, QDate(2026, 4, 1));
        QCOMPARE(sent.periodEnd, QDate(2026, 4, 30));
        QCOMPARE(sent.previousReadingMilliUnits, parseReadingToMilliUnits(previous));
        QCOMPARE(sent.currentReadingMilliUnits, parseReadingToMilliUnits(current));
        QCOMPARE(sent.rateMinorUnits, std::optional<qint64>(850));
        QCOMPARE(sent.fixedChargeMinorUnits, sentFixed);
        QCOMPARE(sent.totalAmountMinorUnits, sentTotal);
    }

    void meteredFieldErrors_data()
    {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("previousError");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<QString>("rateError");
        QTest::newRow("nothing typed") << ""
                                       << ""
                                       << ""
                                       << "Enter the previous reading"
                                       << "Enter the current reading"
                                       << "Enter a valid rate";
        QTest::newRow("current below previous") << "1500"
                                                << "1499.999"
                                                << "8"
                                                << ""
                                                << "Cannot be less than the previous reading"
                                                << "";
        QTest::newRow("four decimals, negative rate") << "1"
                                                      << "1.2345"
                                                      << "-1"
                                                      << ""
                                                      << "Enter the current reading"
                                                      << "Enter a valid rate";
    }

    void meteredFieldErrors()
    {
        QFETCH(QString, previous);
        QFETCH(QString, current);
        QFETCH(QString, rate);
        QFETCH(QString, previousError);
        QFETCH(QString, currentError);
        QFETCH(QString, rateError);
        Window w;
        ChargeSubmit submit;
        UtilityChargeFormDialog* dialog = w.open(UtilityBillingMode::metered, std::nullopt, submit);
        type(dialog->previousReadingField(), previous);
        type(dialog->currentReadingField(), current);
        type(dialog->rateField(), rate);
        QVERIFY(dialog->totalText().isEmpty());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->previousReadingField()->errorText(), previousError);
        QCOMPARE(dialog->currentReadingField()->errorText(), currentError);
        QCOMPARE(dialog->rateField()->errorText(), rateError);
        QVERIFY(submit.calls().isEmpty());
    }

    void fixedForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("total");
        QTest::newRow("zero saves a bill of nothing") << "0"
                                                      << ""
                                                      << "Total: ₹0";
        QTest::newRow("paise kept, whole rupees shown") << "1250.50"
                                                        << ""
                                                        << "Total: ₹1,251";
        QTest::newRow("not a number") << "abc"
                                      << "Enter a valid fixed charge"
                                      << "";
        QTest::newRow("negative previews but is refused") << "-5"
                                                          << "Enter a valid fixed charge"
                                                          << "Total: -₹5";
    }

    void fixedForm()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QFETCH(QString, total);
        Window w;
        ChargeSubmit submit;
        UtilityChargeFormDialog* dialog = w.open(UtilityBillingMode::fixed, std::nullopt, submit, UtilityType::water);
        QCOMPARE(dialog->title(), QStringLiteral("Add Water bill"));
        QVERIFY(!dialog->previousReadingField());
        QCOMPARE(dialog->fixedChargeField()->text(), QStringLiteral("1250.5"));
        QCOMPARE(dialog->fixedChargeField()->hint(), QStringLiteral("Fixed charge (₹)"));
        type(dialog->fixedChargeField(), text);
        QCOMPARE(dialog->totalText(), total);
        QTest::keyClick(dialog->fixedChargeField()->lineEdit(), Qt::Key_Return); // Enter submits
        QCOMPARE(dialog->fixedChargeField()->errorText(), error);
        if (!error.isEmpty()) {
            QVERIFY(submit.calls().isEmpty());
            return;
        }
        QTRY_VERIFY(w.outcome->arrived);
        const UtilityBillFigures& sent = submit.lastCall();
        QVERIFY(!sent.previousReadingMilliUnits && !sent.currentReadingMilliUnits && !sent.rateMinorUnits);
        QCOMPARE(sent.fixedChargeMinorUnits, std::optional<qint64>(sent.totalAmountMinorUnits));
        QCOMPARE(sent.totalAmountMinorUnits, hundredthsOf(*parseDecimalInput(text)));
    }

    void failuresKeepTheDialogOpen_data()
    {
        QTest::addColumn<bool>("repositoryFailure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("repository sentence") << true << "A bill for this billing period already exists.";
        QTest::newRow("anything else") << false << UtilityChargeFormDialog::kGenericFailure;
    }

    void failuresKeepTheDialogOpen()
    {
        QFETCH(bool, repositoryFailure);
        QFETCH(QString, shown);
        Window w;
        ChargeSubmit submit;
        if (repositoryFailure)
            submit.answer.failWith(UtilityChargeFailure(shown));
        else
            submit.answer.failWith(std::runtime_error("boom"));
        submit.answer.hold();
        UtilityChargeFormDialog* dialog = w.open(UtilityBillingMode::fixed, std::nullopt, submit);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isSubmitting());
        QVERIFY(!dialog->fixedChargeField()->isEnabled());
        QVERIFY(!dialog->periodStartField()->isEnabled());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton); // ignored while saving
        submit.answer.release();
        QTRY_COMPARE(dialog->saveError(), shown);
        QCOMPARE(submit.calls().size(), 1);
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->fixedChargeField()->isEnabled());
        QVERIFY(dialog->isShown());
        QVERIFY(!w.outcome->arrived);
    }
};

QTEST_MAIN(TestUtilityChargeFormDialog)
#include "test_utility_charge_form_dialog.moc"
