// "Tenant Credits" of the rent overview: its count is a small pill beside the text, not a block as
// tall as the button, and assistive technology reads the count with the name.

#include "core/widgets/accessibility.h"
#include "features/rent/presentation/widgets/tenant_credits_button.h"

#include <QAccessible>
#include <QLabel>
#include <QTest>

class TestTenantCreditsButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void countIsASmallPillBesideTheText()
    {
        TenantCreditsButton button;
        button.setActiveCredits(2);
        button.resize(button.sizeHint());
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        auto* pill = button.findChild<QLabel*>(QStringLiteral("tenantCreditsPill"));
        auto* text = button.findChild<QLabel*>(QStringLiteral("tenantCreditsText"));
        QVERIFY(pill && text && pill->isVisible());
        QVERIFY2(pill->height() <= 20, qPrintable(QString::number(pill->height())));
        QVERIFY(pill->height() < button.height() / 2);
        // Centred on the text's line.
        QVERIFY(qAbs(pill->geometry().center().y() - text->geometry().center().y()) <= 1);
        QVERIFY(pill->x() > text->geometry().right());
    }

    void countIsReadWithTheName()
    {
        installAccessibleInterfaces();
        TenantCreditsButton button;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&button);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Tenant Credits"));
        button.setActiveCredits(3);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Tenant Credits, 3"));
        button.setActiveCredits(0);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Tenant Credits"));
        QVERIFY(!button.isPillShown());
    }
};

QTEST_MAIN(TestTenantCreditsButton)
#include "test_tenant_credits_button.moc"
