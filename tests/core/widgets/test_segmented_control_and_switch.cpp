#include "app/theme/app_theme.h"
#include "core/widgets/app_switch.h"
#include "core/widgets/segmented_control.h"

#include <QApplication>
#include <QTest>

class TestSegmentedControlAndSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

    void exactlyOneSegmentIsSelectedAndOnlyAChangeIsReported()
    {
        SegmentedControl control({QStringLiteral("Metered"), QStringLiteral("Fixed")}, 1);
        QList<int> changes;
        control.setOnChanged([&changes](int index) { changes << index; });
        control.resize(300, 40);
        control.show();
        QVERIFY(control.segment(1)->isChecked() && !control.segment(0)->isChecked());
        QTest::mouseClick(control.segment(1), Qt::LeftButton); // already selected
        QVERIFY(control.segment(1)->isChecked());
        QTest::mouseClick(control.segment(0), Qt::LeftButton);
        QCOMPARE(control.selectedIndex(), 0);
        QVERIFY(control.segment(0)->isChecked() && !control.segment(1)->isChecked());
        QCOMPARE(changes, QList<int>{0});
        control.setEnabled(false);
        QTest::mouseClick(control.segment(1), Qt::LeftButton);
        QCOMPARE(control.selectedIndex(), 0);
    }

    void theSwitchTogglesFromItsWholeRow()
    {
        AppSwitch toggle(QStringLiteral("Auto-bill monthly"), true);
        toggle.resize(300, 44);
        toggle.show();
        QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(10, 22)); // on the label
        QVERIFY(!toggle.isChecked());
        QTest::keyClick(&toggle, Qt::Key_Space);
        QVERIFY(toggle.isChecked());
    }
};

QTEST_MAIN(TestSegmentedControlAndSwitch)
#include "test_segmented_control_and_switch.moc"
