#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/tenants/presentation/tenant_row.h"
#include "production/repositories/tenant_failure.h"
#include "support/dialog_test_kit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

Q_DECLARE_METATYPE(Tenant)
Q_DECLARE_METATYPE(std::optional<QString>)

using namespace dialogkit;

namespace {

// The opener's submit callback: records what it was given and answers as scripted.
struct Recorder {
    ScriptedAnswer<Tenant> answer;
    bool failing = false;
    QList<TenantFormValues> calls;

    template <class E>
    void failWith(E error)
    {
        failing = true;
        answer.failWith(std::move(error));
    }

    TenantFormDialog::Submit callback()
    {
        return [this](TenantFormValues values) {
            calls.append(values);
            if (!failing) {
                answer.succeedWith(
                    Tenant{QStringLiteral("tenant-1"), values.fullName, values.phone, {}, {}, {}, {}, {}, {}});
            }
            return answer.next();
        };
    }
};

struct Window : DialogWindow {
    TenantFormDialog* open(Recorder& recorder, std::optional<Tenant> existing = std::nullopt)
    {
        outcome = collect(TenantFormDialog::show(home, recorder.callback(), std::move(existing)));
        return top<TenantFormDialog>();
    }
    bool dialogOpen() const { return top<TenantFormDialog>(); }
    std::shared_ptr<Outcome<Tenant>> outcome;
};

void type(AppTextField* field, const QString& text)
{
    field->lineEdit()->clear();
    QTest::keyClicks(field->lineEdit(), text);
}

} // namespace

class TestTenantFormDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Openers still waiting when a test's window closed get their empty result now.
    void cleanup() { QCoreApplication::processEvents(); }

    void blankNameCallsNothing()
    {
        Window window;
        Recorder recorder;
        TenantFormDialog* dialog = window.open(recorder);
        QCOMPARE(dialog->title(), QStringLiteral("Add tenant"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Add tenant"));
        type(dialog->nameField(), QStringLiteral("    "));
        QTest::keyClick(dialog->phoneField()->lineEdit(), Qt::Key_Return);
        QCOMPARE(dialog->nameField()->errorText(), QStringLiteral("Enter the tenant's name"));
        QVERIFY(recorder.calls.isEmpty());
    }

    void trimsTheNameAndDropsABlankPhone_data()
    {
        QTest::addColumn<QString>("phone");
        QTest::addColumn<std::optional<QString>>("sent");
        QTest::newRow("spaces only") << "   " << std::optional<QString>();
        QTest::newRow("trimmed") << " 98450 12345 " << std::optional<QString>(QStringLiteral("98450 12345"));
    }
    void trimsTheNameAndDropsABlankPhone()
    {
        QFETCH(QString, phone);
        QFETCH(std::optional<QString>, sent);
        Window window;
        Recorder recorder;
        TenantFormDialog* dialog = window.open(recorder);
        type(dialog->nameField(), QStringLiteral("  Asha Rao "));
        type(dialog->phoneField(), phone);
        dialog->submitButton()->click();
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls[0].fullName, QStringLiteral("Asha Rao"));
        QCOMPARE(recorder.calls[0].phone, sent);
        QTRY_VERIFY(!window.dialogOpen());
    }

    void editOpensFilledIn()
    {
        Window window;
        Recorder recorder;
        TenantFormDialog* dialog = window.open(
            recorder,
            Tenant{
                QStringLiteral("t-1"), QStringLiteral("Ravi Kumar"), QStringLiteral("99001"), {}, {}, {}, {}, {}, {}});
        QCOMPARE(dialog->title(), QStringLiteral("Edit tenant"));
        QCOMPARE(dialog->submitButton()->text(), QStringLiteral("Save changes"));
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Ravi Kumar"));
        QCOMPARE(dialog->phoneField()->text(), QStringLiteral("99001"));
    }

    void whileSavingASecondSubmitIsIgnored()
    {
        Window window;
        Recorder recorder;
        recorder.answer.hold();
        TenantFormDialog* dialog = window.open(recorder);
        type(dialog->nameField(), QStringLiteral("Asha"));
        dialog->submitButton()->click();
        QVERIFY(dialog->submitButton()->isBusy());
        QVERIFY(!dialog->nameField()->isEnabled());
        QVERIFY(!dialog->phoneField()->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>(QStringLiteral("tenantFormCancel"))->isEnabled());
        QTest::keyClick(dialog->phoneField()->lineEdit(), Qt::Key_Return);
        dialog->submitButton()->click();
        QCOMPARE(recorder.calls.size(), 1);
        recorder.answer.release();
        QTRY_VERIFY(!window.dialogOpen());
        QCOMPARE(recorder.calls.size(), 1);
    }

    void failureStaysInTheDialog_data()
    {
        QTest::addColumn<bool>("tenantFailure");
        QTest::addColumn<QString>("message");
        QTest::newRow("tenant failure") << true
                                        << QStringLiteral("You don't have permission to do that in this workspace.");
        QTest::newRow("other error") << false
                                     << QStringLiteral("Something went wrong saving this tenant. Please try again.");
    }
    void failureStaysInTheDialog()
    {
        QFETCH(bool, tenantFailure);
        QFETCH(QString, message);
        Window window;
        Recorder recorder;
        if (tenantFailure) {
            recorder.failWith(TenantFailure(QStringLiteral("You don't have permission to do that in this workspace.")));
        } else {
            recorder.failWith(std::logic_error("unexpected row"));
        }
        TenantFormDialog* dialog = window.open(recorder);
        type(dialog->nameField(), QStringLiteral("Asha"));
        type(dialog->phoneField(), QStringLiteral("123"));
        dialog->submitButton()->click();
        QTRY_COMPARE(dialog->serverError(), message);
        QVERIFY(window.dialogOpen());
        QVERIFY(dialog->nameField()->isEnabled());
        QCOMPARE(dialog->nameField()->text(), QStringLiteral("Asha"));
        QCOMPARE(dialog->phoneField()->text(), QStringLiteral("123"));
    }

    void rowSubtitle_data()
    {
        QTest::addColumn<Tenant>("tenant");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<bool>("badge");
        Tenant housed{QStringLiteral("t"),  QStringLiteral("Asha"),      QStringLiteral("98450"),
                      QStringLiteral("tn"), QStringLiteral("u"),         QStringLiteral("A-101"),
                      QStringLiteral("p"),  QStringLiteral("Lake View"), 1500};
        Tenant withPhone{QStringLiteral("t"), QStringLiteral("Asha"), QStringLiteral("98450"), {}, {}, {}, {}, {}, {}};
        Tenant bare{QStringLiteral("t"), QStringLiteral("Asha"), {}, {}, {}, {}, {}, {}, {}};
        QTest::newRow("active tenancy") << housed << "Lake View • A-101" << true;
        QTest::newRow("phone") << withPhone << "98450" << false;
        QTest::newRow("nothing") << bare << "No active tenancy" << false;
    }
    void rowSubtitle()
    {
        QFETCH(Tenant, tenant);
        int taps = 0;
        TenantRow row(tenant, {[&taps] { ++taps; }, {}, {}});
        QTEST(TenantRow::subtitle(tenant), "subtitle");
        QTEST(row.badge() != nullptr, "badge");
        QTest::mouseClick(&row, Qt::LeftButton);
        QCOMPARE(taps, 1);
    }
};

QTEST_MAIN(TestTenantFormDialog)
#include "test_tenant_form_dialog.moc"
