#include "core/widgets/flow_layout.h"
#include "core/widgets/responsive_grid.h"

#include <QTest>
#include <QWidget>

namespace {

int propertyColumns(int width)
{
    return width >= 1080 ? 3 : (width >= 700 ? 2 : 1);
}

// A card whose preferred height is given.
QWidget* card(int height)
{
    auto* w = new QWidget;
    w->setMinimumSize(10, height);
    w->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return w;
}

} // namespace

class TestResponsiveGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rowsFollowTheWidth_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QList<QRect>>("cells");
        // four cards 100, 140, 120, 80 high, 16 pixels apart
        QTest::newRow("1200: three, then one spanning")
            << 1200 << 3 << QList<QRect>{{0, 0, 389, 140}, {405, 0, 389, 140}, {810, 0, 390, 140}, {0, 156, 1200, 80}};
        QTest::newRow("1080: three")
            << 1080 << 3 << QList<QRect>{{0, 0, 349, 140}, {365, 0, 349, 140}, {730, 0, 350, 140}, {0, 156, 1080, 80}};
        QTest::newRow("1079: two and two")
            << 1079 << 2
            << QList<QRect>{{0, 0, 531, 140}, {547, 0, 532, 140}, {0, 156, 531, 120}, {547, 156, 532, 120}};
        QTest::newRow("699: one per row")
            << 699 << 1 << QList<QRect>{{0, 0, 699, 100}, {0, 116, 699, 140}, {0, 272, 699, 120}, {0, 408, 699, 80}};
    }

    void rowsFollowTheWidth()
    {
        QFETCH(int, width);
        QFETCH(int, columns);
        QFETCH(QList<QRect>, cells);
        QWidget host;
        auto* grid = new ResponsiveGrid(propertyColumns, &host);
        QList<QWidget*> cards;
        for (int h : {100, 140, 120, 80}) {
            cards << card(h);
            grid->addWidget(cards.last());
        }
        grid->setGeometry(QRect(0, 0, width, 1000));
        QCOMPARE(grid->columnCount(), columns);
        for (int i = 0; i < cards.size(); ++i) {
            QCOMPARE(cards[i]->geometry(), cells[i]);
        }
        QCOMPARE(grid->heightForWidth(width), cells.last().bottom() + 1);
    }

    void flowWraps()
    {
        QWidget host;
        auto* flow = new FlowLayout(&host, 8, 8);
        QList<QWidget*> items;
        for (int i = 0; i < 3; ++i) {
            auto* w = new QWidget;
            w->setFixedSize(100, 30);
            flow->addWidget(w);
            items << w;
        }
        flow->setGeometry(QRect(0, 0, 220, 200));
        QCOMPARE(items[1]->geometry(), QRect(108, 0, 100, 30));
        QCOMPARE(items[2]->geometry(), QRect(0, 38, 100, 30));
        QCOMPARE(flow->heightForWidth(220), 68);
        QCOMPARE(flow->heightForWidth(400), 30);
    }
};

QTEST_MAIN(TestResponsiveGrid)
#include "test_responsive_grid.moc"
