// The settings page with a signed-in user of the local back end.

#include "features/settings/presentation/settings_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/spinner.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/supabase_initializer.h"

#include "support/live_sign_in.h"

#include <QLabel>
#include <QTest>

class LiveTestSettingsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        Spinner::setAnimationsEnabled(false);
        m_email = LiveSignIn::newUser(QStringLiteral("settings-page"));
    }

    void showsTheAddressAndSignsOut()
    {
        LiveSignIn::signInShared(m_email);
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

private:
    QString m_email;
};

QTEST_MAIN(LiveTestSettingsScreen)
#include "live_test_settings_screen.moc"
