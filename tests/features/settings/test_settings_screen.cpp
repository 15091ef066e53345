// The settings page without a started back end, and its way to the backup page.

#include "features/settings/presentation/settings_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"
#include "features/backup/presentation/backup_data_screen.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

class TestSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { Spinner::setAnimationsEnabled(false); }

    void withoutABackEnd()
    {
        SettingsScreen screen(true);
        QCOMPARE(screen.findChild<QLabel*>("pageTitle")->text(), QStringLiteral("Settings"));
        QCOMPARE(screen.emailLabel()->text(), QStringLiteral("Unknown"));
        QVERIFY(!screen.signOutButton()->hasAction());
        QVERIFY(!screen.signOutButton()->isEnabled());
        QTest::mouseClick(screen.signOutButton(), Qt::LeftButton);
        QVERIFY(!screen.isSigningOut());
        QVERIFY(!screen.signOutButton()->isFullWidth());
    }

    void withoutTitle()
    {
        SettingsScreen screen(false);
        QVERIFY(screen.findChild<QLabel*>("pageTitle") == nullptr);
    }

    void opensTheBackupPageAndComesBack()
    {
        WindowLayers window;
        window.resize(900, 700);
        auto* settings = new SettingsScreen(true);
        window.navigator()->setHome(settings);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QTest::mouseClick(settings->backupButton(), Qt::LeftButton);
        QCOMPARE(window.navigator()->routeCount(), 2);
        QPointer<BackupDataScreen> backup = qobject_cast<BackupDataScreen*>(window.navigator()->topRoute());
        QVERIFY(backup);
        QCOMPARE(backup->findChild<AppBar*>()->title(), QStringLiteral("Backup & Data"));

        QTest::mouseClick(backup->findChild<AppBar*>()->backButton(), Qt::LeftButton);
        QCOMPARE(window.navigator()->routeCount(), 1);
        QVERIFY(settings->isShown());
        QVERIFY(settings->isVisible());
        QTRY_VERIFY(backup.isNull());
    }
};

QTEST_MAIN(TestSettingsScreen)
#include "test_settings_screen.moc"
