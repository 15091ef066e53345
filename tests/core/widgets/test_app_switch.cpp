#include "app/theme/app_theme.h"
#include "core/widgets/app_switch.h"

#include <QApplication>
#include <QTest>

class TestAppSwitch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::apply(*qApp); }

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

QTEST_MAIN(TestAppSwitch)
#include "test_app_switch.moc"
