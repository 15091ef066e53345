#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/late_fee_rule_dialog.h"
#include "features/rent/presentation/late_fee_waive_dialog.h"
#include "production/repositories/late_fee_failure.h"
#include "support/dialog_test_kit.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <stdexcept>

using namespace dialogkit;

Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

LateFeeRule flatRuleWithCap()
{
    LateFeeRule rule;
    rule.id = QStringLiteral("rule-1");
    rule.feeType = LateFeeType::flat;
    rule.feeValue = 50000;
    rule.gracePeriodDays = 5;
    rule.capMinorUnits = 100000;
    return rule;
}

struct RuleRecorder {
    ScriptedAnswer<LateFeeRule> answer;
    QList<LateFeeRuleTerms> calls;
    LateFeeRuleDialog::Submit callback()
    {
        return [this](LateFeeRuleTerms terms) {
            calls.append(terms);
            return answer.next();
        };
    }
};

void fill(LateFeeRuleDialog* dialog, const QString& value, const QString& grace, const QString& cap)
{
    dialog->valueField()->lineEdit()->setText(value);
    dialog->graceField()->lineEdit()->setText(grace);
    dialog->capField()->lineEdit()->setText(cap);
}

void chooseFeeType(LateFeeRuleDialog* dialog, int index)
{
    QComboBox* box = dialog->feeTypeBox();
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

} // namespace

class TestLateFeeDialogs : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
    }

    void newRuleStartsEmptyAsAFlatFee()
    {
        DialogWindow w;
        RuleRecorder recorder;
        auto outcome = collect(LateFeeRuleDialog::show(w.home, std::nullopt, recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Set up late fee rule"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Create rule"));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("lateFeeNotice"))->text(),
                 QStringLiteral("Only set this up if your tenancy agreement authorizes "
                                "a late fee — Ulmora never "
                                "adds one on its own."));
        QCOMPARE(dialog->findChild<QLabel*>(QStringLiteral("feeTypeCaption"))->text(), QStringLiteral("Fee type"));
        const QComboBox* box = dialog->feeTypeBox();
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("Flat amount"));
        QCOMPARE(box->itemText(1), QStringLiteral("Percentage of overdue rent"));
        QCOMPARE(box->itemText(2), QStringLiteral("Daily interest on overdue rent"));
        QCOMPARE(box->currentIndex(), 0);
        QCOMPARE(dialog->feeType(), LateFeeType::flat);
        QCOMPARE(dialog->valueField()->text(), QString());
        QCOMPARE(dialog->graceField()->text(), QString());
        QCOMPARE(dialog->capField()->text(), QString());
        QCOMPARE(dialog->valueField()->hint(), QStringLiteral("Amount (₹)"));
        QCOMPARE(dialog->graceField()->hint(), QStringLiteral("Grace period (days)"));
        QCOMPARE(dialog->capField()->hint(), QStringLiteral("Maximum fee (₹, optional)"));
    }

    void feeTypeChangesTheHintAndKeepsTheValue()
    {
        DialogWindow w;
        RuleRecorder recorder;
        auto outcome = collect(LateFeeRuleDialog::show(w.home, std::nullopt, recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        dialog->valueField()->lineEdit()->setText(QStringLiteral("0"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->valueField()->errorText(), QStringLiteral("Enter a valid amount"));

        chooseFeeType(dialog, 1);
        QCOMPARE(dialog->feeType(), LateFeeType::percentage);
        QCOMPARE(dialog->valueField()->hint(), QStringLiteral("Rate (%)"));
        QCOMPARE(dialog->valueField()->text(), QStringLiteral("0"));
        QCOMPARE(dialog->valueField()->errorText(), QStringLiteral("Enter a valid rate"));
        chooseFeeType(dialog, 2);
        QCOMPARE(dialog->feeType(), LateFeeType::dailyInterest);
        QCOMPARE(dialog->valueField()->hint(), QStringLiteral("Rate per day (%)"));
        chooseFeeType(dialog, 0);
        QCOMPARE(dialog->valueField()->errorText(), QStringLiteral("Enter a valid amount"));
        QVERIFY(recorder.calls.isEmpty());
    }

    void fieldsAreCheckedTogether_data()
    {
        QTest::addColumn<int>("feeType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("grace");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<QString>("valueError");
        QTest::addColumn<QString>("graceError");
        QTest::addColumn<QString>("capError");
        const QString graceError = QStringLiteral("Enter a grace period between 0 and 90 days");
        const QString capError = QStringLiteral("Enter a valid maximum amount, or leave it blank");
        QTest::newRow("zero flat fee") << 0 << "0"
                                       << "5"
                                       << ""
                                       << "Enter a valid amount"
                                       << ""
                                       << "";
        QTest::newRow("zero rate") << 1 << "0"
                                   << "5"
                                   << ""
                                   << "Enter a valid rate"
                                   << ""
                                   << "";
        QTest::newRow("nan rate") << 2 << "nan"
                                  << "5"
                                  << ""
                                  << "Enter a valid rate"
                                  << ""
                                  << "";
        QTest::newRow("grace -1") << 0 << "500"
                                  << "-1"
                                  << ""
                                  << "" << graceError << "";
        QTest::newRow("grace 91") << 0 << "500"
                                  << "91"
                                  << ""
                                  << "" << graceError << "";
        QTest::newRow("grace 2.5") << 0 << "500"
                                   << "2.5"
                                   << ""
                                   << "" << graceError << "";
        QTest::newRow("grace empty") << 0 << "500"
                                     << ""
                                     << ""
                                     << "" << graceError << "";
        QTest::newRow("cap 0") << 0 << "500"
                               << "5"
                               << "0"
                               << ""
                               << "" << capError;
        QTest::newRow("cap letters") << 0 << "500"
                                     << "5"
                                     << "abc"
                                     << ""
                                     << "" << capError;
        QTest::newRow("all three") << 1 << ""
                                   << "x"
                                   << "-3"
                                   << "Enter a valid rate" << graceError << capError;
    }

    void fieldsAreCheckedTogether()
    {
        QFETCH(int, feeType);
        QFETCH(QString, value);
        QFETCH(QString, grace);
        QFETCH(QString, cap);
        QFETCH(QString, valueError);
        QFETCH(QString, graceError);
        QFETCH(QString, capError);
        DialogWindow w;
        RuleRecorder recorder;
        auto outcome = collect(LateFeeRuleDialog::show(w.home, std::nullopt, recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        chooseFeeType(dialog, feeType);
        fill(dialog, value, grace, cap);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QCOMPARE(dialog->valueField()->errorText(), valueError);
        QCOMPARE(dialog->graceField()->errorText(), graceError);
        QCOMPARE(dialog->capField()->errorText(), capError);
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(dialog->isShown());
    }

    void acceptedTermsReachTheCallback_data()
    {
        QTest::addColumn<int>("feeType");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("grace");
        QTest::addColumn<QString>("cap");
        QTest::addColumn<qint64>("feeValue");
        QTest::addColumn<int>("graceDays");
        QTest::addColumn<std::optional<qint64>>("capPaise");
        QTest::newRow("flat, grace 0, no cap") << 0 << "500"
                                               << "0"
                                               << "" << qint64(50000) << 0 << std::optional<qint64>();
        QTest::newRow("rate 2.5, grace 90, cap") << 1 << "2.5"
                                                 << "90"
                                                 << "1000" << qint64(250) << 90 << std::optional<qint64>(100000);
        QTest::newRow("daily rate, cap of spaces") << 2 << " 0.125 "
                                                   << " 7 "
                                                   << "   " << qint64(13) << 7 << std::optional<qint64>();
        QTest::newRow("cap rounded") << 0 << "100"
                                     << "+3"
                                     << "7.255" << qint64(10000) << 3 << std::optional<qint64>(726);
    }

    void acceptedTermsReachTheCallback()
    {
        QFETCH(int, feeType);
        QFETCH(QString, value);
        QFETCH(QString, grace);
        QFETCH(QString, cap);
        QFETCH(qint64, feeValue);
        QFETCH(int, graceDays);
        QFETCH(std::optional<qint64>, capPaise);
        DialogWindow w;
        RuleRecorder recorder;
        recorder.answer.succeedWith(flatRuleWithCap());
        auto outcome = collect(LateFeeRuleDialog::show(w.home, std::nullopt, recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        chooseFeeType(dialog, feeType);
        fill(dialog, value, grace, cap);
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(recorder.calls.size(), 1);
        const LateFeeRuleTerms& terms = recorder.calls.first();
        QCOMPARE(static_cast<int>(terms.feeType), feeType);
        QCOMPARE(terms.feeValue, feeValue);
        QCOMPARE(terms.gracePeriodDays, graceDays);
        QCOMPARE(terms.capMinorUnits, capPaise);
        QVERIFY(outcome->value.has_value());
        QCOMPARE(outcome->value->id, QStringLiteral("rule-1"));
    }

    void editingARuleStartsFromItsTermsAndSendsThemBackUnchanged()
    {
        DialogWindow w;
        RuleRecorder recorder;
        recorder.answer.succeedWith(flatRuleWithCap());
        auto outcome = collect(LateFeeRuleDialog::show(w.home, flatRuleWithCap(), recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        QCOMPARE(dialog->title(), QStringLiteral("Edit late fee rule"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Save changes"));
        QCOMPARE(dialog->valueField()->text(), QStringLiteral("500.0"));
        QCOMPARE(dialog->graceField()->text(), QStringLiteral("5"));
        QCOMPARE(dialog->capField()->text(), QStringLiteral("1000.0"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        const LateFeeRuleTerms& terms = recorder.calls.first();
        QCOMPARE(terms.feeType, LateFeeType::flat);
        QCOMPARE(terms.feeValue, qint64(50000));
        QCOMPARE(terms.gracePeriodDays, 5);
        QCOMPARE(terms.capMinorUnits, std::optional<qint64>(100000));
    }

    void editingARateRuleWithoutCap()
    {
        LateFeeRule rule;
        rule.id = QStringLiteral("rule-2");
        rule.feeType = LateFeeType::dailyInterest;
        rule.feeValue = 250;
        rule.gracePeriodDays = 0;
        DialogWindow w;
        RuleRecorder recorder;
        auto outcome = collect(LateFeeRuleDialog::show(w.home, rule, recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        QCOMPARE(dialog->feeType(), LateFeeType::dailyInterest);
        QCOMPARE(dialog->feeTypeBox()->currentIndex(), 2);
        QCOMPARE(dialog->valueField()->hint(), QStringLiteral("Rate per day (%)"));
        QCOMPARE(dialog->valueField()->text(), QStringLiteral("2.5"));
        QCOMPARE(dialog->graceField()->text(), QStringLiteral("0"));
        QCOMPARE(dialog->capField()->text(), QString());
    }

    void failureStaysInTheDialog_data()
    {
        QTest::addColumn<bool>("ownFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("late fee failure") << true << QStringLiteral("This tenancy already has a late fee rule.");
        QTest::newRow("other error") << false
                                     << QStringLiteral("Something went wrong saving this rule. Please try again.");
    }

    void failureStaysInTheDialog()
    {
        QFETCH(bool, ownFailure);
        QFETCH(QString, message);
        DialogWindow w;
        RuleRecorder recorder;
        if (ownFailure) {
            recorder.answer.failWith(LateFeeFailure(message));
        } else {
            recorder.answer.failWith(std::runtime_error("raw"));
        }
        recorder.answer.hold();
        auto outcome = collect(LateFeeRuleDialog::show(w.home, std::nullopt, recorder.callback()));
        auto* dialog = w.top<LateFeeRuleDialog>();
        fill(dialog, QStringLiteral("500"), QStringLiteral("3"), QString());
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);
        QVERIFY(dialog->submitButton()->isBusy());
        QVERIFY(!dialog->feeTypeBox()->isEnabled());
        QVERIFY(!dialog->valueField()->isEnabled());
        QVERIFY(!dialog->graceField()->isEnabled());
        QVERIFY(!dialog->capField()->isEnabled());
        QVERIFY(!dialog->findChild<QWidget*>(QStringLiteral("cancelButton"))->isEnabled());
        dialog->submit();
        QCOMPARE(recorder.answer.calls(), 1);
        recorder.answer.release();
        QTRY_COMPARE(dialog->formError()->message(), message);
        QVERIFY(dialog->isShown());
        QVERIFY(!outcome->arrived);
        QVERIFY(!dialog->submitButton()->isBusy());
        QVERIFY(dialog->feeTypeBox()->isEnabled());
        QCOMPARE(dialog->valueField()->text(), QStringLiteral("500"));
    }

    void waiverReturnsTheReasonAsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::newRow("empty") << QString();
        QTest::newRow("with spaces") << QStringLiteral("  paid late by bank error ");
    }

    void waiverReturnsTheReasonAsTyped()
    {
        QFETCH(QString, typed);
        DialogWindow w;
        auto outcome = collect(LateFeeWaiveDialog::show(w.home));
        auto* dialog = w.top<LateFeeWaiveDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Waive this late fee"));
        QCOMPARE(dialog->reasonField()->hint(), QStringLiteral("Reason"));
        QTRY_VERIFY(dialog->reasonField()->lineEdit()->hasFocus());
        QTest::keyClicks(dialog->reasonField()->lineEdit(), typed);
        QCOMPARE(dialog->waiveButton()->text(), QStringLiteral("Waive"));
        QTest::mouseClick(dialog->waiveButton(), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value, std::optional<QString>(typed));
    }

    void waiverCancelledReturnsNothing()
    {
        DialogWindow w;
        auto outcome = collect(LateFeeWaiveDialog::show(w.home));
        auto* dialog = w.top<LateFeeWaiveDialog>();
        QTest::keyClicks(dialog->reasonField()->lineEdit(), QStringLiteral("goodwill"));
        QTest::mouseClick(dialog->findChild<QWidget*>(QStringLiteral("cancelButton")), Qt::LeftButton);
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(outcome->value, std::nullopt);
    }
};

QTEST_MAIN(TestLateFeeDialogs)
#include "test_late_fee_dialogs.moc"
