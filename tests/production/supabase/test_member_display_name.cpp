#include "production/supabase/repositories/supabase_current_member_repository.h"

#include <QTest>

class TestMemberDisplayName : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fallbackFromTheAddress_data()
    {
        QTest::addColumn<bool>("hasEmail");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("name");
        QTest::newRow("text before the first at sign") << true << "asha.sharma@example.in"
                                                       << "asha.sharma";
        QTest::newRow("several at signs") << true << "a@b@example.in"
                                          << "a";
        QTest::newRow("no at sign: whole") << true << "asha"
                                           << "asha";
        QTest::newRow("at sign first: whole") << true << "@example.in"
                                              << "@example.in";
        QTest::newRow("at sign last") << true << "asha@"
                                      << "asha";
        QTest::newRow("empty address") << true << ""
                                       << "Signed in";
        QTest::newRow("no address") << false << ""
                                    << "Signed in";
    }
    void fallbackFromTheAddress()
    {
        QFETCH(bool, hasEmail);
        QFETCH(QString, email);
        const std::optional<QString> address = hasEmail ? std::optional<QString>(email) : std::nullopt;
        QTEST(SupabaseCurrentMemberRepository::fallbackDisplayName(address), "name");
    }
};

QTEST_GUILESS_MAIN(TestMemberDisplayName)
#include "test_member_display_name.moc"
