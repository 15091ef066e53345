// Emptying a layout: its widgets leave at once and are deleted, and one emptied out before its
// layout had shown it never shows as a window of its own.

#include "core/widgets/clear_layout.h"
#include "support/shown_windows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

class TestClearLayout : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A list rebuilt several times in one turn of the event loop, as rows whose details arrive
    // together are: the rows of each rebuild but the last are emptied out before they were shown.
    void rowsEmptiedOutBeforeTheyShowNeverShowAsWindows()
    {
        QWidget page;
        auto* column = new QVBoxLayout(&page);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        const ShownWindows windows;
        QList<QPointer<QWidget>> emptied;
        for (int rebuild = 0; rebuild < 3; ++rebuild) {
            clearLayout(column);
            for (int i = 0; i < 5; ++i) {
                auto* row = new QWidget;
                auto* inner = new QHBoxLayout;
                inner->addWidget(new QLabel(QStringLiteral("Payment %1").arg(i), row));
                row->setLayout(inner);
                column->addWidget(row);
                if (rebuild < 2)
                    emptied << row;
            }
            auto* nested = new QHBoxLayout;
            nested->addWidget(new QLabel(QStringLiteral("Total")));
            column->addLayout(nested);
        }
        QTRY_VERIFY(std::all_of(emptied.cbegin(), emptied.cend(), [](const QPointer<QWidget>& row) { return !row; }));
        QVERIFY2(windows.besides(&page).isEmpty(), qPrintable(windows.besides(&page).join(QStringLiteral(", "))));
        QCOMPARE(page.findChildren<QLabel*>().size(), 6);
        for (const QLabel* label : page.findChildren<QLabel*>())
            QVERIFY(label->isVisible());
    }
};

QTEST_MAIN(TestClearLayout)
#include "test_clear_layout.moc"
