#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "production/repositories/unit_failure.h"
#include "support/dialog_test_kit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

namespace {

Property propertyNamed(const QString& id, const QString& name)
{
    Property p;
    p.id = id;
    p.name = name;
    return p;
}

RentalUnit existingUnit()
{
    RentalUnit unit;
    unit.id = QStringLiteral("unit-7");
    unit.propertyId = QStringLiteral("p-2");
    unit.propertyName = QStringLiteral("Palm Court");
    unit.label = QStringLiteral("Shop 4");
    unit.monthlyRent = 18500;
    return unit;
}

struct SaveCalls {
    QList<UnitFormInput> inputs;
    QString failure;
    bool otherError = false;
};

QCoro::Task<RentalUnit> saveUnit(UnitFormInput input, SaveCalls* calls)
{
    calls->inputs.append(input);
    if (!calls->failure.isEmpty()) {
        throw UnitFailure(calls->failure);
    }
    if (calls->otherError) {
        throw std::runtime_error("socket closed");
    }
    RentalUnit saved;
    saved.id = QStringLiteral("saved");
    saved.propertyId = input.propertyId;
    saved.label = input.label;
    saved.monthlyRent = input.monthlyRent;
    co_return saved;
}

AppButton* submitButton(QWidget* dialog)
{
    return dialog->findChild<AppButton*>(QStringLiteral("submitButton"));
}

} // namespace

class TestUnitFormDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void rentRules_data()
    {
        QTest::addColumn<QString>("rent");
        QTest::addColumn<qint64>("sent"); // -1: refused
        QTest::newRow("800") << "800" << qint64(800);
        QTest::newRow("0") << "0" << qint64(0);
        QTest::newRow("spaces around") << "  800 " << qint64(800);
        QTest::newRow("decimal") << "800.50" << qint64(-1);
        QTest::newRow("grouped") << "1,200" << qint64(1200);
        QTest::newRow("grouped the Indian way, after the rupee sign") << "₹1,00,000" << qint64(100000);
        QTest::newRow("commas out of place") << "1,2,00" << qint64(-1);
        QTest::newRow("negative") << "-5" << qint64(-1);
        QTest::newRow("letters") << "12a" << qint64(-1);
        QTest::newRow("the bound of an amount") << "10000000000" << qint64(10000000000);
        // -2: refused as beyond the bound of every amount.
        QTest::newRow("a rupee beyond the bound") << "10000000001" << qint64(-2);
        QTest::newRow("beyond paise range") << "92233720368547759" << qint64(-2);
    }
    void rentRules()
    {
        QFETCH(QString, rent);
        QFETCH(qint64, sent);
        dialogkit::DialogWindow window;
        SaveCalls calls;
        auto outcome = dialogkit::collect(
            UnitFormDialog::show(window.home, [&calls](UnitFormInput input) { return saveUnit(input, &calls); },
                                 {propertyNamed(QStringLiteral("p-1"), QStringLiteral("Lakeview"))}));
        auto* dialog = window.top<UnitFormDialog>();
        dialog->labelField()->setText(QStringLiteral(" 101 "));
        dialog->rentField()->setText(rent);
        QTest::keyClick(dialog->rentField()->lineEdit(), Qt::Key_Return);
        if (sent < 0) {
            QCOMPARE(dialog->rentField()->errorText(),
                     sent == -2 ? QStringLiteral("Enter an amount of at most ₹10,00,00,00,000.00.")
                                : QStringLiteral("Enter a valid monthly rent"));
            QVERIFY(!dialog->isSubmitting());
            QVERIFY(calls.inputs.isEmpty());
            return;
        }
        QTRY_VERIFY(outcome->arrived);
        QCOMPARE(calls.inputs.size(), 1);
        QCOMPARE(calls.inputs[0].monthlyRent, sent);
        QCOMPARE(calls.inputs[0].label, QStringLiteral("101"));
        QCOMPARE(calls.inputs[0].propertyId, QStringLiteral("p-1"));
        QVERIFY(outcome->value);
        QCOMPARE(outcome->value->id, QStringLiteral("saved"));
    }

    void oneOfferedPropertyStartsChosen()
    {
        dialogkit::DialogWindow window;
        dialogkit::collect(
            UnitFormDialog::show(window.home, {}, {propertyNamed(QStringLiteral("p-1"), QStringLiteral("Lakeview"))}));
        auto* dialog = window.top<UnitFormDialog>();
        QCOMPARE(dialog->title(), QStringLiteral("Add unit"));
        QVERIFY(dialog->propertyBox());
        QCOMPARE(dialog->propertyBox()->currentId(), std::optional<QString>(QStringLiteral("p-1")));
        QCOMPARE(submitButton(dialog)->text(), QStringLiteral("Add unit"));
    }

    void everyErrorAtOnceAndNothingCalled()
    {
        dialogkit::DialogWindow window;
        SaveCalls calls;
        dialogkit::collect(UnitFormDialog::show(window.home,
                                                [&calls](UnitFormInput input) { return saveUnit(input, &calls); },
                                                {propertyNamed(QStringLiteral("p-1"), QStringLiteral("Lakeview")),
                                                 propertyNamed(QStringLiteral("p-2"), QStringLiteral("Palm Court"))}));
        auto* dialog = window.top<UnitFormDialog>();
        QCOMPARE(dialog->propertyBox()->currentId(), std::nullopt);
        QCOMPARE(dialog->propertyBox()->hint(), QStringLiteral("Choose a property"));
        dialog->labelField()->setText(QStringLiteral("   "));
        submitButton(dialog)->click();
        QCOMPARE(dialog->labelField()->errorText(), QStringLiteral("Enter a unit name or number"));
        QCOMPARE(dialog->rentField()->errorText(), QStringLiteral("Enter a valid monthly rent"));
        QCOMPARE(dialog->propertyBox()->errorText(), QStringLiteral("Choose a property"));
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(calls.inputs.isEmpty());

        dialog->propertyBox()->comboBox()->setCurrentIndex(1);
        dialog->labelField()->setText(QStringLiteral("A-203"));
        dialog->rentField()->setText(QStringLiteral("9000"));
        submitButton(dialog)->click();
        QTRY_COMPARE(calls.inputs.size(), 1);
        QCOMPARE(calls.inputs[0].propertyId, QStringLiteral("p-2"));
    }

    void aLockedPropertyIsShownAsText()
    {
        dialogkit::DialogWindow window;
        SaveCalls calls;
        dialogkit::collect(UnitFormDialog::show(
            window.home, [&calls](UnitFormInput input) { return saveUnit(input, &calls); },
            {propertyNamed(QStringLiteral("p-1"), QStringLiteral("Lakeview")),
             propertyNamed(QStringLiteral("p-2"), QStringLiteral("Palm Court"))},
            std::nullopt, propertyNamed(QStringLiteral("p-2"), QStringLiteral("Palm Court"))));
        auto* dialog = window.top<UnitFormDialog>();
        QVERIFY(!dialog->propertyBox());
        QCOMPARE(dialog->propertyName()->text(), QStringLiteral("Palm Court"));
        dialog->labelField()->setText(QStringLiteral("G1"));
        dialog->rentField()->setText(QStringLiteral("100"));
        submitButton(dialog)->click();
        QTRY_COMPARE(calls.inputs.size(), 1);
        QCOMPARE(calls.inputs[0].propertyId, QStringLiteral("p-2"));
    }

    void editingKeepsTheUnitsProperty()
    {
        dialogkit::DialogWindow window;
        SaveCalls calls;
        dialogkit::collect(UnitFormDialog::show(
            window.home, [&calls](UnitFormInput input) { return saveUnit(input, &calls); },
            {propertyNamed(QStringLiteral("p-1"), QStringLiteral("Lakeview"))}, existingUnit()));
        auto* dialog = window.top<UnitFormDialog>();
        QCOMPARE(dialog->title(), QStringLiteral("Edit unit"));
        QVERIFY(!dialog->propertyBox());
        QCOMPARE(dialog->propertyName()->text(), QStringLiteral("Palm Court"));
        QCOMPARE(dialog->labelField()->text(), QStringLiteral("Shop 4"));
        QCOMPARE(dialog->rentField()->text(), QStringLiteral("18500"));
        QCOMPARE(submitButton(dialog)->text(), QStringLiteral("Save changes"));
        submitButton(dialog)->click();
        QTRY_COMPARE(calls.inputs.size(), 1);
        QCOMPARE(calls.inputs[0].propertyId, QStringLiteral("p-2"));
        QCOMPARE(calls.inputs[0].monthlyRent, 18500);
    }

    void failuresStayInTheDialog_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("shown");
        QTest::newRow("unit failure") << "This property already has a unit with that name."
                                      << "This property already has a unit with that name.";
        QTest::newRow("other error") << ""
                                     << "Something went wrong saving this unit. Please try again.";
    }
    void failuresStayInTheDialog()
    {
        QFETCH(QString, failure);
        QFETCH(QString, shown);
        dialogkit::DialogWindow window;
        SaveCalls calls;
        calls.failure = failure;
        calls.otherError = failure.isEmpty();
        auto outcome = dialogkit::collect(
            UnitFormDialog::show(window.home, [&calls](UnitFormInput input) { return saveUnit(input, &calls); },
                                 {propertyNamed(QStringLiteral("p-1"), QStringLiteral("Lakeview"))}));
        auto* dialog = window.top<UnitFormDialog>();
        dialog->labelField()->setText(QStringLiteral("101"));
        dialog->rentField()->setText(QStringLiteral("700"));
        submitButton(dialog)->click();
        QTRY_COMPARE(dialog->formError()->text(), shown);
        QVERIFY(!dialog->isSubmitting());
        QVERIFY(dialog->labelField()->isEnabled());
        QCOMPARE(dialog->labelField()->text(), QStringLiteral("101"));
        QVERIFY(!outcome->arrived);
        // The error goes with the next try.
        calls.failure.clear();
        calls.otherError = false;
        submitButton(dialog)->click();
        QTRY_VERIFY(outcome->arrived);
        QVERIFY(outcome->value);
    }
};

QTEST_MAIN(TestUnitFormDialog)
#include "test_unit_form_dialog.moc"
