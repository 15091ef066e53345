#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/icons.h"
#include "core/widgets/linear_progress.h"
#include "core/widgets/load_state_view.h"
#include "features/dashboard/presentation/attention_item_row.h"
#include "features/dashboard/presentation/collection_progress_card.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/needs_attention_section.h"
#include "features/dashboard/presentation/recent_payment_row.h"
#include "features/dashboard/presentation/recent_payments_section.h"
#include "features/dashboard/presentation/unit_status_card.h"

#include <QLabel>
#include <QTest>

Q_DECLARE_METATYPE(PaymentMethod)

namespace {

DashboardSummary summary(qint64 due, qint64 collected, int total = 0, int occupied = 0)
{
    DashboardSummary s;
    s.dueThisMonth = due;
    s.collectedThisMonth = collected;
    s.totalUnits = total;
    s.occupiedUnits = occupied;
    s.vacantUnits = total - occupied;
    return s;
}

} // namespace

class TestDashboardCards : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void withoutABackEndAsksToSignIn()
    {
        UlmoraApp window;
        auto* page = new DashboardScreen;
        window.setHome(page);
        window.show();
        QCOMPARE(page->status(), DashboardScreen::LoadStatus::error);
        QCOMPARE(page->loadView()->errorCard()->message(), QStringLiteral("Sign in to see your dashboard."));
        QVERIFY(page->loadView()->errorCard()->retryButton()->isVisible());
        QVERIFY(!page->dashboard());
    }

    void collectionFigures_data()
    {
        QTest::addColumn<qint64>("due");
        QTest::addColumn<qint64>("collected");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("filled");
        QTest::newRow("nothing due") << 0LL << 0LL << "0%" << 0.0;
        QTest::newRow("collected without anything due") << 0LL << 500LL << "0%" << 0.0;
        QTest::newRow("more than due") << 10000LL << 15000LL << "150%" << 1.0;
        QTest::newRow("two thirds") << 3LL << 2LL << "67%" << 2.0 / 3.0;
    }
    void collectionFigures()
    {
        QFETCH(qint64, due);
        QFETCH(qint64, collected);
        QFETCH(QString, percent);
        DashboardSummary s = summary(due, collected);
        s.pendingOutstanding = 1234567;
        CollectionProgressCard card(s);
        QCOMPARE(card.figure(QStringLiteral("Collection")), percent);
        QCOMPARE(card.figure(QStringLiteral("Pending")), QStringLiteral("₹12,34,567"));
        QTEST(card.progress()->fraction(), "filled");
    }

    void unitStatus_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("occupied");
        QTest::addColumn<QString>("occupiedLegend");
        QTest::addColumn<QString>("vacantLegend");
        QTest::addColumn<int>("segments");
        QTest::newRow("2 of 3") << 3 << 2 << "2 • 67%"
                                << "1 • 33%" << 2;
        QTest::newRow("no units") << 0 << 0 << "0 • 0%"
                                  << "0 • 0%" << 0;
        QTest::newRow("all occupied") << 4 << 4 << "4 • 100%"
                                      << "0 • 0%" << 1;
    }
    void unitStatus()
    {
        QFETCH(int, total);
        QFETCH(int, occupied);
        UnitStatusCard card(summary(0, 0, total, occupied));
        QCOMPARE(card.legend(QStringLiteral("Total")), QString::number(total));
        QTEST(card.legend(QStringLiteral("Occupied")), "occupiedLegend");
        QTEST(card.legend(QStringLiteral("Vacant")), "vacantLegend");
        QTEST(static_cast<int>(card.segments().size()), "segments");
    }

    void attentionRows()
    {
        const AttentionItem overdue{QStringLiteral("Asha Rao"), QStringLiteral("Lake View • A-101"), 19999,
                                    AttentionUrgency::overdue, QStringLiteral("33 days overdue")};
        const AttentionItem partial{QStringLiteral("Ravi"), QString(), 500, AttentionUrgency::partial,
                                    QStringLiteral("Partial")};
        QStringList tapped;
        NeedsAttentionSection section({overdue, partial},
                                      [&tapped](const AttentionItem& item) { tapped << item.tenantName; });
        QCOMPARE(section.emptyText(), QString());
        const QList<AttentionItemRow*> rows = section.findChildren<AttentionItemRow*>();
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0]->amountLabel()->text(), QStringLiteral("₹19,999"));
        QCOMPARE(rows[0]->badge()->status(), AppStatus::overdue);
        QCOMPARE(rows[0]->badge()->text(), QStringLiteral("33 DAYS OVERDUE"));
        QCOMPARE(rows[0]->amountLabel()->palette().color(QPalette::WindowText), QColor(0xFFB91C1C));
        QCOMPARE(rows[1]->badge()->status(), AppStatus::partial);
        QCOMPARE(rows[1]->badge()->text(), QStringLiteral("PARTIAL"));
        QCOMPARE(rows[1]->amountLabel()->palette().color(QPalette::WindowText), QColor(0xFFB45309));
        QTest::mouseClick(rows[1], Qt::LeftButton);
        QCOMPARE(tapped, QStringList{QStringLiteral("Ravi")});

        NeedsAttentionSection none({}, {});
        QCOMPARE(none.emptyText(), QStringLiteral("All caught up — nothing needs attention right now."));
        RecentPaymentsSection noPayments({});
        QCOMPARE(noPayments.emptyText(), QStringLiteral("No payments recorded yet."));
    }

    void paymentRows_data()
    {
        QTest::addColumn<PaymentMethod>("method");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("symbol");
        QTest::newRow("upi") << PaymentMethod::upi << "UPI"
                             << "qr_code";
        QTest::newRow("bank") << PaymentMethod::bank << "Bank transfer"
                              << "account_balance";
        QTest::newRow("cash") << PaymentMethod::cash << "Cash"
                              << "payments";
        QTest::newRow("deposit") << PaymentMethod::securityDeposit << "Deposit Applied"
                                 << "shield";
        QTest::newRow("credit") << PaymentMethod::creditAdjustment << "Proration Credit"
                                << "receipt";
    }
    void paymentRows()
    {
        QFETCH(PaymentMethod, method);
        RecentPaymentRow row(RecentPayment{QStringLiteral("Asha"), 10000, method, QStringLiteral("Yesterday")});
        QTEST(row.shownMethod(), "label");
        QTEST(row.tileSymbol(), "symbol");
        QVERIFY(Icons::has(row.tileSymbol()));
        QCOMPARE(row.shownAmount(), QStringLiteral("₹10,000"));
        QCOMPARE(row.shownWhen(), QStringLiteral("Yesterday"));
    }
};

QTEST_MAIN(TestDashboardCards)
#include "test_dashboard_cards.moc"
