#include "features/reports/domain/report_dataset.h"

#include <QTest>

#include <stdexcept>

class TestReportDataset : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keepsItsFields()
    {
        const QDateTime at(QDate(2025, 2, 3), QTime(9, 0));
        const ReportDataset dataset(QStringLiteral("Units"), at, QStringLiteral("Property: Lake View"),
                                    {QStringLiteral("Unit"), QStringLiteral("Monthly Rent")},
                                    {{QStringLiteral("B"), MoneyCell{2}}, {QStringLiteral("A"), ReportCell()}});
        QCOMPARE(dataset.title(), QStringLiteral("Units"));
        QCOMPARE(dataset.generatedAt(), at);
        QCOMPARE(dataset.subtitle(), QStringLiteral("Property: Lake View"));
        QCOMPARE(dataset.rows()[0][0], ReportCell(QStringLiteral("B"))); // order as given
        QVERIFY(std::holds_alternative<std::monostate>(dataset.rows()[1][1]));
    }

    void rejectsRowsOfTheWrongLength()
    {
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 ReportDataset(QStringLiteral("T"), {}, {}, {QStringLiteral("A"), QStringLiteral("B")},
                                               {{QStringLiteral("only one")}}));
    }

    void rejectsHidingAColumnItDoesNotHave()
    {
        QVERIFY_THROWS_EXCEPTION(
            std::invalid_argument,
            ReportDataset(QStringLiteral("T"), {}, {}, {QStringLiteral("A")}, {}, {QStringLiteral("Payment ID")}));
    }
};

QTEST_GUILESS_MAIN(TestReportDataset)
#include "test_report_dataset.moc"
