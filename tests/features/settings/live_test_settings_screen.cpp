// The settings page with a signed-in user of the local back end.

#include "features/settings/presentation/settings_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/supabase_initializer.h"

#include "support/await_task.h"
#include "support/live_client.h"

#include <QLabel>
#include <QTest>

class LiveTestSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Spinner::setAnimationsEnabled(false);
        m_creator = LiveClient::signedInClient(QStringLiteral("settings-page"), &m_email);
        awaitTask(SupabaseInitializer::ensureInitialized(LiveClient::options()));
    }

    void showsTheAddressAndSignsOut()
    {
        awaitTask(SupabaseInitializer::client().auth().signInWithPassword(m_email,
                                                                          QString::fromLatin1(LiveClient::kPassword)));
        SettingsScreen screen(true);
        QCOMPARE(screen.emailLabel()->text(), m_email);
        QVERIFY(screen.signOutButton()->isEnabled());

        QTest::mouseClick(screen.signOutButton(), Qt::LeftButton);
        QVERIFY(screen.isSigningOut());
        QVERIFY(screen.signOutButton()->isBusy());
        QTRY_VERIFY_WITH_TIMEOUT(!screen.isSigningOut(), 30000);
        QVERIFY(!SupabaseInitializer::client().auth().currentSession().has_value());
        QVERIFY(!screen.signOutButton()->isBusy());
    }

    void cleanupTestCase() { m_creator.reset(); }

private:
    QString m_email;
    std::unique_ptr<SupabaseClient> m_creator;
};

QTEST_MAIN(LiveTestSettingsScreen)
#include "live_test_settings_screen.moc"
