#include "core/widgets/app_status_badge.h"

#include <QTest>

Q_DECLARE_METATYPE(AppStatus)

class TestAppStatusBadge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void defaultTextAndColours_data()
    {
        QTest::addColumn<AppStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QRgb>("textColor");
        QTest::addColumn<QRgb>("panel");
        QTest::newRow("paid") << AppStatus::paid << "PAID" << 0xFF0D9457u << 0xFFE9F8F1u;
        QTest::newRow("occupied") << AppStatus::occupied << "OCCUPIED" << 0xFF0D9457u << 0xFFE9F8F1u;
        QTest::newRow("partial") << AppStatus::partial << "PARTIAL" << 0xFFB45309u << 0xFFFDF3E3u;
        QTest::newRow("dueSoon") << AppStatus::dueSoon << "DUE SOON" << 0xFFB45309u << 0xFFFDF3E3u;
        QTest::newRow("overdue") << AppStatus::overdue << "OVERDUE" << 0xFFB91C1Cu << 0xFFFBEAEAu;
        QTest::newRow("active") << AppStatus::active << "ACTIVE" << 0xFF2563EBu << 0xFFEAF1FFu;
        QTest::newRow("pending") << AppStatus::pending << "PENDING" << 0xFF57606Fu << 0xFFF0F1F4u;
        QTest::newRow("vacant") << AppStatus::vacant << "VACANT" << 0xFF57606Fu << 0xFFF0F1F4u;
    }

    void defaultTextAndColours()
    {
        QFETCH(AppStatus, status);
        QFETCH(QString, text);
        QFETCH(QRgb, textColor);
        QFETCH(QRgb, panel);
        AppStatusBadge badge(status);
        QCOMPARE(badge.text(), text);
        QCOMPARE(badge.textColor().rgba(), textColor);
        QCOMPARE(appStatusFamily(status).panel, panel);
    }

    void givenTextKeepsItsCase()
    {
        AppStatusBadge badge(AppStatus::overdue, QStringLiteral("overdue"));
        QCOMPARE(badge.text(), QStringLiteral("overdue"));
        QCOMPARE(badge.textColor().rgba(), 0xFFB91C1Cu);
        badge.setStatus(AppStatus::overdue);
        QCOMPARE(badge.text(), QStringLiteral("OVERDUE"));
    }

    void sizeFollowsText()
    {
        AppStatusBadge shortBadge(AppStatus::paid);
        AppStatusBadge longBadge(AppStatus::paid, QStringLiteral("PAID IN FULL TODAY"));
        QVERIFY(longBadge.sizeHint().width() > shortBadge.sizeHint().width());
        QCOMPARE(longBadge.sizeHint().height(), shortBadge.sizeHint().height());
    }
};

QTEST_MAIN(TestAppStatusBadge)
#include "test_app_status_badge.moc"
