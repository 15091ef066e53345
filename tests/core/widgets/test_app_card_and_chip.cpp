#include "core/widgets/app_card.h"
#include "core/widgets/app_filter_chip.h"

#include <QTest>

class TestAppCardAndChip : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tappableCardRunsItsAction()
    {
        AppCard card;
        card.resize(200, 100);
        card.show();
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 50)); // not tappable yet
        int taps = 0;
        card.setTapAction([&taps] { ++taps; });
        QVERIFY(card.isTappable());
        QTest::mouseClick(&card, Qt::LeftButton, {}, QPoint(100, 50));
        card.setFocus();
        QTest::keyClick(&card, Qt::Key_Space);
        QCOMPARE(taps, 2);

        // a press that ends outside the card is no tap
        QTest::mousePress(&card, Qt::LeftButton, {}, QPoint(100, 50));
        QTest::mouseRelease(&card, Qt::LeftButton, {}, QPoint(300, 50));
        QCOMPARE(taps, 2);
    }

    void chipRunsItsActionAndKeepsItsSelection()
    {
        AppFilterChip chip(QStringLiteral("Residential"));
        int taps = 0;
        chip.setTapAction([&taps] { ++taps; });
        chip.show();
        QTest::mouseClick(&chip, Qt::LeftButton);
        QCOMPARE(taps, 1);
        QVERIFY(!chip.isSelected()); // the page selects it
        chip.setSelected(true);
        QTest::mouseClick(&chip, Qt::LeftButton);
        QVERIFY(chip.isSelected());
        QCOMPARE(taps, 2);
    }
};

QTEST_MAIN(TestAppCardAndChip)
#include "test_app_card_and_chip.moc"
