#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/segmented_control.h"
#include "features/utilities/presentation/utility_config_form_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/window_layers.h"
#include "production/repositories/utility_config_failure.h"

#include "utility_test_kit.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <stdexcept>

using ConfigSubmit = ScriptedSubmit<UtilityConfigSettings, UtilityConfig>;

namespace {

const QDate kToday(2026, 4, 10);

UtilityConfig metered()
{
    UtilityConfig c;
    c.id = QStringLiteral("cfg-1");
    c.utilityType = UtilityType::electricity;
    c.billingMode = UtilityBillingMode::metered;
    c.meterNumber = QStringLiteral("MTR-9");
    c.defaultRateMinorUnits = 800;
    c.defaultFixedChargeMinorUnits = 5050;
    return c;
}

UtilityConfig fixedWith(std::optional<QDate> autoBill)
{
    UtilityConfig c;
    c.id = QStringLiteral("cfg-2");
    c.utilityType = UtilityType::water;
    c.billingMode = UtilityBillingMode::fixed;
    c.defaultFixedChargeMinorUnits = 30000;
    c.autoBillStartDate = autoBill;
    return c;
}

struct Window : UtilityTestWindow {

    // Opens the dialog as an opener does and keeps what it closes with.
    UtilityConfigFormDialog* open(UtilityType type, std::optional<UtilityConfig> existing, ConfigSubmit& submit)
    {
        auto dialog = std::make_unique<UtilityConfigFormDialog>(type, std::move(existing), submit.callback(), kToday);
        UtilityConfigFormDialog* shown = dialog.get();
        outcome = dialogkit::collect(layers.navigator()->showDialog<UtilityConfig>(std::move(dialog)));
        return shown;
    }

    std::shared_ptr<dialogkit::Outcome<UtilityConfig>> outcome;
};

void chooseFixed(UtilityConfigFormDialog* dialog)
{
    QTest::mouseClick(dialog->modeControl()->segment(1), Qt::LeftButton);
}

} // namespace

class TestUtilityConfigFormDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void settingUpStartsMeteredAndEmptyWithAutoBillOn()
    {
        Window w;
        ConfigSubmit submit;
        UtilityConfigFormDialog* dialog = w.open(UtilityType::electricity, std::nullopt, submit);
        QCOMPARE(dialog->title(), QStringLiteral("Set up Electricity"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Set up"));
        QCOMPARE(dialog->modeControl()->selectedIndex(), 0);
        QVERIFY(dialog->meterNumberField()->text().isEmpty());
        QVERIFY(dialog->rateField()->text().isEmpty());
        QVERIFY(dialog->fixedChargeField()->text().isEmpty());
        QVERIFY(!dialog->autoBillSwitch()->isVisible());
        chooseFixed(dialog);
        QVERIFY(dialog->autoBillSwitch()->isVisible());
        QVERIFY(dialog->autoBillSwitch()->isChecked());
        QVERIFY(!dialog->rateField()->isVisible());
        QCOMPARE(dialog->fixedChargeField()->hint(), QStringLiteral("Fixed charge per period (₹)"));
    }

    void editingStartsFromTheConfiguration()
    {
        Window w;
        ConfigSubmit submit;
        UtilityConfigFormDialog* dialog = w.open(UtilityType::water, metered(), submit);
        QCOMPARE(dialog->title(), QStringLiteral("Edit Water"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Save changes"));
        QCOMPARE(dialog->meterNumberField()->text(), QStringLiteral("MTR-9"));
        QCOMPARE(dialog->rateField()->text(), QStringLiteral("8.0"));
        QCOMPARE(dialog->fixedChargeField()->text(), QStringLiteral("50.5"));
        QCOMPARE(dialog->fixedChargeField()->hint(), QStringLiteral("Additional fixed charge (optional, ₹)"));
    }

    void meteredValuesSent_data()
    {
        QTest::addColumn<QString>("meter");
        QTest::addColumn<QString>("rate");
        QTest::addColumn<QString>("fixed");
        QTest::addColumn<std::optional<QString>>("sentMeter");
        QTest::addColumn<qint64>("sentRate");
        QTest::addColumn<std::optional<qint64>>("sentFixed");
        QTest::newRow("half away from zero")
            << "MTR-1"
            << "7.255"
            << "" << std::optional<QString>("MTR-1") << qint64(726) << std::optional<qint64>();
        QTest::newRow("product taken in double")
            << " M 2 "
            << "1.005"
            << "12.5" << std::optional<QString>("M 2") << qint64(100) << std::optional<qint64>(1250);
        QTest::newRow("zero rate, spaces for a meter")
            << "   "
            << "0"
            << "abc" << std::optional<QString>() << qint64(0) << std::optional<qint64>();
        QTest::newRow("negative additional charge is not checked")
            << ""
            << "8"
            << "-3" << std::optional<QString>() << qint64(800) << std::optional<qint64>(-300);
    }

    void meteredValuesSent()
    {
        QFETCH(QString, meter);
        QFETCH(QString, rate);
        QFETCH(QString, fixed);
        QFETCH(std::optional<QString>, sentMeter);
        QFETCH(qint64, sentRate);
        QFETCH(std::optional<qint64>, sentFixed);
        Window w;
        ConfigSubmit submit;
        submit.answer.succeedWith(metered());
        UtilityConfigFormDialog* dialog = w.open(UtilityType::electricity, std::nullopt, submit);
        type(dialog->meterNumberField(), meter);
        type(dialog->rateField(), rate);
        type(dialog->fixedChargeField(), fixed);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(w.outcome->arrived);
        QVERIFY(w.outcome->value.has_value());
        QCOMPARE(w.outcome->value->id, QStringLiteral("cfg-1"));
        QCOMPARE(submit.calls().size(), 1);
        const UtilityConfigSettings& sent = submit.lastCall();
        QCOMPARE(sent.billingMode, UtilityBillingMode::metered);
        QCOMPARE(sent.meterNumber, sentMeter);
        QCOMPARE(sent.defaultRateMinorUnits, std::optional<qint64>(sentRate));
        QCOMPARE(sent.defaultFixedChargeMinorUnits, sentFixed);
        QVERIFY(!sent.autoBillStartDate.has_value());
    }

    void invalidAmountsStopTheSubmit_data()
    {
        QTest::addColumn<bool>("fixedMode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty rate") << false << ""
                                    << "Enter a valid rate";
        QTest::newRow("negative rate") << false << "-0.01"
                                       << "Enter a valid rate";
        QTest::newRow("infinite rate") << false << "inf"
                                       << "Enter a valid rate";
        QTest::newRow("fixed not a number") << true << "abc"
                                            << "Enter a valid fixed charge";
        QTest::newRow("fixed negative") << true << "-1"
                                        << "Enter a valid fixed charge";
        QTest::newRow("fixed not finite") << true << "nan"
                                          << "Enter a valid fixed charge";
    }

    void invalidAmountsStopTheSubmit()
    {
        QFETCH(bool, fixedMode);
        QFETCH(QString, text);
        QFETCH(QString, error);
        Window w;
        ConfigSubmit submit;
        UtilityConfigFormDialog* dialog = w.open(UtilityType::electricity, std::nullopt, submit);
        if (fixedMode)
            chooseFixed(dialog);
        type(fixedMode ? dialog->fixedChargeField() : dialog->rateField(), text);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE((fixedMode ? dialog->fixedChargeField() : dialog->rateField())->errorText(), error);
        QCOMPARE((fixedMode ? dialog->rateField() : dialog->fixedChargeField())->errorText(), QString());
        QVERIFY(submit.calls().isEmpty());
        QVERIFY(dialog->isShown());
    }

    void autoBillStartDate_data()
    {
        QTest::addColumn<std::optional<QDate>>("existingDate");
        QTest::addColumn<bool>("setUp");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<std::optional<QDate>>("sent");
        QTest::newRow("kept when left on")
            << std::optional<QDate>(QDate(2025, 1, 1)) << false << true << std::optional<QDate>(QDate(2025, 1, 1));
        QTest::newRow("none when turned off")
            << std::optional<QDate>(QDate(2025, 1, 1)) << false << false << std::optional<QDate>();
        QTest::newRow("today when turned on")
            << std::optional<QDate>() << false << true << std::optional<QDate>(kToday);
        QTest::newRow("today when setting up")
            << std::optional<QDate>() << true << true << std::optional<QDate>(kToday);
    }

    void autoBillStartDate()
    {
        QFETCH(std::optional<QDate>, existingDate);
        QFETCH(bool, setUp);
        QFETCH(bool, switchOn);
        QFETCH(std::optional<QDate>, sent);
        Window w;
        ConfigSubmit submit;
        UtilityConfigFormDialog* dialog =
            w.open(UtilityType::water, setUp ? std::nullopt : std::optional(fixedWith(existingDate)), submit);
        if (setUp) {
            chooseFixed(dialog);
            type(dialog->fixedChargeField(), QStringLiteral("300"));
        }
        QCOMPARE(dialog->autoBillSwitch()->isChecked(), setUp || existingDate.has_value());
        if (dialog->autoBillSwitch()->isChecked() != switchOn)
            QTest::mouseClick(dialog->autoBillSwitch(), Qt::LeftButton);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(w.outcome->arrived);
        QCOMPARE(submit.lastCall().billingMode, UtilityBillingMode::fixed);
        QCOMPARE(submit.lastCall().defaultFixedChargeMinorUnits, std::optional<qint64>(30000));
        QCOMPARE(submit.lastCall().autoBillStartDate, sent);
    }

    void changingMeteredToFixedDropsTheRateAndKeepsTheMeter()
    {
        Window w;
        ConfigSubmit submit;
        UtilityConfigFormDialog* dialog = w.open(UtilityType::electricity, metered(), submit);
        chooseFixed(dialog);
        QCOMPARE(dialog->fixedChargeField()->text(), QStringLiteral("50.5")); // one text for both forms
        // Enter in the fixed form's last field submits.
        QTest::keyClick(dialog->fixedChargeField()->lineEdit(), Qt::Key_Return);
        QTRY_VERIFY(w.outcome->arrived);
        const UtilityConfigSettings& sent = submit.lastCall();
        QCOMPARE(sent.billingMode, UtilityBillingMode::fixed);
        QVERIFY(!sent.defaultRateMinorUnits.has_value());
        QCOMPARE(sent.meterNumber, std::optional<QString>(QStringLiteral("MTR-9")));
        QCOMPARE(sent.defaultFixedChargeMinorUnits, std::optional<qint64>(5050));
        QVERIFY(!sent.autoBillStartDate.has_value()); // the edited configuration had no start date
    }

    void failuresKeepTheDialogOpen_data()
    {
        QTest::addColumn<bool>("repositoryFailure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("repository sentence")
            << true << "This unit already has an active configuration for that utility.";
        QTest::newRow("anything else") << false << UtilityConfigFormDialog::kGenericFailure;
    }

    void failuresKeepTheDialogOpen()
    {
        QFETCH(bool, repositoryFailure);
        QFETCH(QString, shown);
        Window w;
        ConfigSubmit submit;
        if (repositoryFailure)
            submit.answer.failWith(UtilityConfigFailure(shown));
        else
            submit.answer.failWith(std::runtime_error("socket closed"));
        UtilityConfigFormDialog* dialog = w.open(UtilityType::electricity, std::nullopt, submit);
        type(dialog->rateField(), QStringLiteral("8.5"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(dialog->saveError(), shown);
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->isShown());
        QVERIFY(!w.outcome->arrived);
        QCOMPARE(dialog->rateField()->text(), QStringLiteral("8.5"));
        QVERIFY(dialog->rateField()->isEnabled());
    }

    void aSecondSubmitWhileSavingIsIgnored()
    {
        Window w;
        ConfigSubmit submit;
        submit.answer.hold();
        submit.answer.succeedWith(metered());
        UtilityConfigFormDialog* dialog = w.open(UtilityType::electricity, std::nullopt, submit);
        type(dialog->rateField(), QStringLiteral("8"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(dialog->isSubmitting());
        QVERIFY(!dialog->rateField()->isEnabled());
        QVERIFY(!dialog->modeControl()->isEnabled());
        QTest::keyClick(dialog->fixedChargeField()->lineEdit(), Qt::Key_Return);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(submit.calls().size(), 1);
        submit.answer.release();
        QTRY_VERIFY(w.outcome->arrived);
        QVERIFY(w.outcome->value.has_value());
        QCOMPARE(submit.calls().size(), 1);
    }
};

QTEST_MAIN(TestUtilityConfigFormDialog)
#include "test_utility_config_form_dialog.moc"
