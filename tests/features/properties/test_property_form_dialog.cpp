#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/segmented_control.h"
#include "features/properties/presentation/property_form_dialog.h"
#include "production/repositories/property_failure.h"
#include "support/dialog_test_kit.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace dialogkit;

namespace {

// The opener's submit callback: records what it was given and answers as scripted.
struct Recorder {
    ScriptedAnswer<Property> answer;
    bool failing = false;
    QList<PropertyFormValues> calls;

    template <class E>
    void failWith(E error)
    {
        failing = true;
        answer.failWith(std::move(error));
    }

    PropertyFormDialog::Submit callback()
    {
        return [this](PropertyFormValues values) {
            calls.append(values);
            if (!failing) {
                Property saved;
                saved.id = QStringLiteral("property-1");
                saved.name = values.name;
                saved.type = values.type;
                answer.succeedWith(saved);
            }
            return answer.next();
        };
    }
};

struct Opened {
    QPointer<PropertyFormDialog> dialog;
    std::shared_ptr<Outcome<Property>> outcome;
};

Opened open(DialogWindow& window, Recorder& recorder, std::optional<Property> existing = std::nullopt)
{
    Opened opened;
    opened.outcome = collect(PropertyFormDialog::show(window.home, recorder.callback(), std::move(existing)));
    opened.dialog = window.top<PropertyFormDialog>();
    return opened;
}

void type(AppTextField* field, const QString& text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class TestPropertyFormDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Openers still waiting when a test's window closed get their empty result now.
    void cleanup() { QCoreApplication::processEvents(); }

    void blankNameCallsNothing()
    {
        DialogWindow window;
        Recorder recorder;
        Opened opened = open(window, recorder);
        QVERIFY(opened.dialog);
        QCOMPARE(opened.dialog->title(), QStringLiteral("Add property"));
        QCOMPARE(opened.dialog->submitButton()->text(), QStringLiteral("Add property"));
        type(opened.dialog->nameField(), QStringLiteral("   "));
        opened.dialog->submitButton()->click();
        QCOMPARE(opened.dialog->nameField()->errorText(), QStringLiteral("Enter a property name"));
        QVERIFY(recorder.calls.isEmpty());
        QVERIFY(opened.dialog->isShown());
    }

    void savesTheTrimmedNameAndTheLocationAsTyped()
    {
        DialogWindow window;
        Recorder recorder;
        Opened opened = open(window, recorder);
        type(opened.dialog->nameField(), QStringLiteral("  Lake View  "));
        opened.dialog->typeSelector()->segment(1)->click();
        type(opened.dialog->locationField(), QStringLiteral(" Pune "));
        // Enter in the location field submits.
        QTest::keyClick(opened.dialog->locationField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls[0].name, QStringLiteral("Lake View"));
        QCOMPARE(recorder.calls[0].type, PropertyType::commercial);
        QCOMPARE(recorder.calls[0].location, std::optional<QString>(QStringLiteral(" Pune ")));
        QTRY_VERIFY(opened.outcome->arrived);
        QVERIFY(opened.outcome->value);
        QCOMPARE(opened.outcome->value->name, QStringLiteral("Lake View"));
        QVERIFY(!opened.dialog);
    }

    void editOpensFilledIn()
    {
        DialogWindow window;
        Recorder recorder;
        Property existing;
        existing.id = QStringLiteral("p-9");
        existing.name = QStringLiteral("Market Row");
        existing.type = PropertyType::commercial;
        existing.location = QStringLiteral("Nagpur");
        Opened opened = open(window, recorder, existing);
        QCOMPARE(opened.dialog->title(), QStringLiteral("Edit property"));
        QCOMPARE(opened.dialog->submitButton()->text(), QStringLiteral("Save changes"));
        QCOMPARE(opened.dialog->nameField()->text(), QStringLiteral("Market Row"));
        QCOMPARE(opened.dialog->locationField()->text(), QStringLiteral("Nagpur"));
        QCOMPARE(opened.dialog->typeSelector()->selectedIndex(), 1);
        opened.dialog->submitButton()->click();
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls[0].type, PropertyType::commercial);
    }

    void secondSubmitWhileSavingDoesNothing()
    {
        DialogWindow window;
        Recorder recorder;
        recorder.answer.hold();
        Opened opened = open(window, recorder);
        PropertyFormDialog* dialog = opened.dialog;
        type(dialog->nameField(), QStringLiteral("Lake View"));
        dialog->submitButton()->click();
        QVERIFY(dialog->submitButton()->isBusy());
        QVERIFY(!dialog->nameField()->isEnabled());
        QVERIFY(!dialog->locationField()->isEnabled());
        QVERIFY(!dialog->typeSelector()->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("propertyFormCancel"))->isEnabled());
        dialog->submitButton()->click();
        QTest::keyClick(dialog->locationField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(recorder.calls.size(), 1);
        recorder.answer.release();
        QTRY_VERIFY(opened.outcome->arrived);
        QVERIFY(opened.outcome->value);
        QCOMPARE(recorder.calls.size(), 1);
    }

    void failureStaysInTheDialog_data()
    {
        QTest::addColumn<bool>("propertyFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("property failure") << true << QStringLiteral("A property with this name already exists.");
        QTest::newRow("other error") << false
                                     << QStringLiteral("Something went wrong saving this property. Please try again.");
    }
    void failureStaysInTheDialog()
    {
        QFETCH(bool, propertyFailure);
        QFETCH(QString, message);
        DialogWindow window;
        Recorder recorder;
        Opened opened = open(window, recorder);
        PropertyFormDialog* dialog = opened.dialog;
        type(dialog->nameField(), QStringLiteral("Lake View"));
        type(dialog->locationField(), QStringLiteral("Pune"));
        if (propertyFailure) {
            recorder.failWith(PropertyFailure(QStringLiteral("A property with this name already exists.")));
        } else {
            recorder.failWith(std::runtime_error("socket closed"));
        }
        dialog->submitButton()->click();
        QTRY_COMPARE(dialog->serverError(), message);
        QVERIFY(dialog->isShown());
        QVERIFY(!opened.outcome->arrived);
        QVERIFY(!dialog->submitButton()->isBusy());
        QVERIFY(dialog->nameField()->isEnabled());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Lake View"));
        QCOMPARE(dialog->locationField()->text(), QStringLiteral("Pune"));
    }

    void cancelClosesWithNothing()
    {
        DialogWindow window;
        Recorder recorder;
        Opened opened = open(window, recorder);
        opened.dialog->findChild<QPushButton*>(QStringLiteral("propertyFormCancel"))->click();
        QTRY_VERIFY(opened.outcome->arrived);
        QCOMPARE(opened.outcome->value, std::nullopt);
        QVERIFY(recorder.calls.isEmpty());
    }
};

QTEST_MAIN(TestPropertyFormDialog)
#include "test_property_form_dialog.moc"
