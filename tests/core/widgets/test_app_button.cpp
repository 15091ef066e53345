/*
 * Checks how the shared button behaves when it is used: it is enabled only while it has an action,
 * runs that action for mouse and keyboard alike, and swallows presses while busy. The action is a
 * counter in the tests that press, so a lost or doubled press shows as a wrong number. Sizing and
 * the cutting of long labels are checked without showing a window.
 */
#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/spinner.h"

#include <QApplication>
#include <QTest>

class TestAppButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::apply(*qApp);
        // A setting for all spinners, not for one button, so it is made once before the tests.
        Spinner::setAnimationsEnabled(false);
    }

    void withoutActionIsDisabled()
    {
        AppButton button(QStringLiteral("Save"));
        QVERIFY(!button.isEnabled());
        button.setAction([] {});
        QVERIFY(button.isEnabled());
        // An empty function takes the action away again and disables the button.
        button.setAction({});
        QVERIFY(!button.isEnabled());
    }

    void pressRunsTheAction()
    {
        AppButton button(QStringLiteral("Save"));
        int presses = 0;
        button.setAction([&presses] { ++presses; });
        button.show();
        QTest::mouseClick(&button, Qt::LeftButton);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        // One press each from the mouse, Space and Return.
        QCOMPARE(presses, 3);
    }

    void busyIgnoresPressesAndShowsSpinner()
    {
        AppButton button(QStringLiteral("Save"));
        int presses = 0;
        button.setAction([&presses] { ++presses; });
        button.setBusy(true);
        button.show();
        QVERIFY(button.isEnabled()); // busy is not disabled: it keeps its colour
        QTest::mouseClick(&button, Qt::LeftButton);
        button.setFocus();
        QTest::keyClick(&button, Qt::Key_Space);
        QTest::keyClick(&button, Qt::Key_Return);
        // click() comes from code and not through an input event, so busy has to stop it too.
        button.click();
        QCOMPARE(presses, 0);

        auto* spinner = button.findChild<Spinner*>();
        QVERIFY(spinner);
        QVERIFY(spinner->isVisible());
        QCOMPARE(spinner->size(), QSize(18, 18));

        button.setBusy(false);
        // The pointer found earlier is used again, so the spinner must be hidden and not deleted.
        QVERIFY(!spinner->isVisible());
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(presses, 1);
    }

    void fullWidthStretches()
    {
        AppButton button(QStringLiteral("Sign in"));
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Maximum);
        button.setFullWidth(true);
        QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    }

    void labelThatFitsExactlyIsNotCut()
    {
        AppButton button(QStringLiteral("Dialog"));
        const QFontMetrics fm = button.fontMetrics();
        const QString label = QStringLiteral("Dialog");
        QCOMPARE(elideToWidth(fm, label, fm.horizontalAdvance(label)), label);
        // One pixel too few is enough to end the text in an ellipsis (U+2026).
        QVERIFY(elideToWidth(fm, label, fm.horizontalAdvance(label) - 1).endsWith(QChar(0x2026)));
    }
};

QTEST_MAIN(TestAppButton)
#include "test_app_button.moc"
