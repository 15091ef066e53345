// The long list that makes only the rows in view: the right row under a click after scrolling or
// filtering, the names assistive technology reads, emptying and refilling, rows after a reload and
// moving through the rows with the keyboard; every row, made or not, found, focused and pressed
// through the list's accessible interface.

#include "core/widgets/accessibility.h"
#include "core/widgets/pressable_row.h"
#include "core/widgets/virtual_row_list.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

// A pressable row showing its text, like the rows of the list pages.
class TextRow : public PressableRow {
public:
    TextRow(const QString& text, std::function<void()> tap)
        : m_label(new QLabel(text))
    {
        setTapAction(std::move(tap));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(16, 12, 16, 12);
        layout->addWidget(m_label);
    }
    QString text() const { return m_label->text(); }

private:
    QLabel* m_label;
};

// A list of texts in a scroll area 400 pixels tall; a press on a row records its text.
struct Window {
    Window()
    {
        scroll.resize(600, 400);
        scroll.setWidgetResizable(true);
        auto* inner = new QWidget;
        auto* column = new QVBoxLayout(inner);
        column->addWidget(new QLabel(QStringLiteral("Above the list")));
        list = new VirtualRowList;
        column->addWidget(list);
        column->addStretch(1);
        scroll.setWidget(inner);
    }

    void show(const QStringList& texts)
    {
        shownTexts = texts;
        list->setRows(static_cast<int>(texts.size()), [this, texts](int index) {
            const QString text = texts.at(index);
            return new TextRow(text, [this, text] { pressed.append(text); });
        });
    }

    // The texts as cards, three to a line from 500 pixels of width, else one, 16 pixels apart.
    void showCards(const QStringList& texts)
    {
        shownTexts = texts;
        list->setCells(
            static_cast<int>(texts.size()),
            [this, texts](int index) {
                const QString text = texts.at(index);
                return new TextRow(text, [this, text] { pressed.append(text); });
            },
            [](int width) { return width >= 500 ? 3 : 1; }, 16);
    }

    void open()
    {
        scroll.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scroll));
    }

    // The row drawn at `y` pixels down the scroll area's view.
    TextRow* rowUnder(int y) const
    {
        QWidget* widget = scroll.viewport()->childAt(QPoint(300, y));
        while (widget && !dynamic_cast<TextRow*>(widget))
            widget = widget->parentWidget();
        return dynamic_cast<TextRow*>(widget);
    }

    // A click where the user sees `y` pixels down the view, on whatever is drawn there.
    void clickAt(int y) const
    {
        const QPoint point(300, y);
        QWidget* target = scroll.viewport()->childAt(point);
        QVERIFY(target);
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(scroll.viewport(), point));
    }

    // The rows the user can see now, top to bottom.
    QList<TextRow*> seenRows() const
    {
        QList<TextRow*> rows;
        const QRect view = scroll.viewport()->rect();
        for (QWidget* made : list->madeRows()) {
            const QRect shown(made->mapTo(scroll.viewport(), QPoint(0, 0)), made->size());
            if (view.intersects(shown))
                rows.append(static_cast<TextRow*>(made));
        }
        return rows;
    }

    QScrollArea scroll;
    VirtualRowList* list;
    QStringList shownTexts;
    QStringList pressed;
};

// A row that shows a line of a ledger and cannot be pressed.
class LedgerLine : public QWidget {
public:
    explicit LedgerLine(const QString& text)
    {
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(text));
        layout->addWidget(new QLabel(QStringLiteral("₹12,000")));
    }
};

QAccessibleInterface* accessible(QObject* object)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(object);
    if (!interface)
        qFatal("No accessible interface");
    return interface;
}

QStringList numbered(int count, const QString& prefix = QStringLiteral("Tenant"))
{
    QStringList texts;
    for (int i = 0; i < count; ++i)
        texts.append(QStringLiteral("%1 %2").arg(prefix).arg(i));
    return texts;
}

} // namespace

class TestVirtualRowList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installAccessibleInterfaces(); }

    void makesOnlyTheRowsNearTheView_data()
    {
        QTest::addColumn<int>("spacing");
        QTest::newRow("rows with a divider between") << -1;
        QTest::newRow("cards 8 pixels apart") << 8;
    }

    void makesOnlyTheRowsNearTheView()
    {
        QFETCH(int, spacing);
        Window window;
        window.show(numbered(2000));
        if (spacing >= 0) {
            window.list->setSpacedRows(
                2000, [](int index) { return new TextRow(QStringLiteral("Tenant %1").arg(index), {}); }, spacing);
        }
        window.open();
        QWidget* first = window.list->rowAt(0);
        QVERIFY(first);
        const int rowHeight = first->height();
        QVERIFY(rowHeight > 20);
        // As tall as every row with a divider (or the spacing) between each two, so the scroll bar
        // covers them all.
        QCOMPARE(window.list->height(), 2000 * rowHeight + 1999 * (spacing >= 0 ? spacing : 1));
        QCOMPARE(window.list->rowAt(1)->y(), rowHeight + (spacing >= 0 ? spacing : 1));
        QVERIFY(window.list->madeRows().size() < 40);
        QCOMPARE(window.list->findChildren<TextRow*>().size(), window.list->madeRows().size());

        window.scroll.verticalScrollBar()->setValue(window.scroll.verticalScrollBar()->maximum());
        QVERIFY(window.list->rowAt(1999));
        QVERIFY(!window.list->rowAt(5)); // row 0 may stay: it holds the focus the window gave it

        QVERIFY(window.list->madeRows().size() < 40);
        QTRY_COMPARE(window.list->findChildren<TextRow*>().size(), window.list->madeRows().size());
    }

    void theRowUnderAClickIsTheOneShown_data()
    {
        QTest::addColumn<int>("scrollTo");
        QTest::addColumn<QString>("filter");
        QTest::newRow("top") << 0 << QString();
        QTest::newRow("middle after scrolling") << 1000 << QString();
        QTest::newRow("the last row") << 1999 << QString();
        QTest::newRow("deep in a filtered list") << 90 << QStringLiteral("7");
        QTest::newRow("a filter after scrolling far") << 5 << QStringLiteral("Tenant 19");
    }

    void theRowUnderAClickIsTheOneShown()
    {
        QFETCH(int, scrollTo);
        QFETCH(QString, filter);
        Window window;
        window.show(numbered(2000));
        window.open();
        // Scrolled far down first, so that a filter has to bring the list back to rows near its top.
        window.scroll.verticalScrollBar()->setValue(window.scroll.verticalScrollBar()->maximum() / 2);
        if (!filter.isEmpty())
            window.show(numbered(2000).filter(filter));
        QVERIFY(scrollTo < window.shownTexts.size());
        QWidget* target = window.list->scrollToRow(scrollTo);
        QVERIFY(target);

        for (int y : {5, 200, 395}) {
            TextRow* row = window.rowUnder(y);
            if (!row)
                continue; // the gap of a divider, or below the last row
            const int index = window.list->indexOf(row);
            QCOMPARE(row->text(), window.shownTexts.at(index));
            window.pressed.clear();
            window.clickAt(y);
            QCOMPARE(window.pressed, QStringList{window.shownTexts.at(index)});
        }
        const QPoint targetCentre = target->mapTo(window.scroll.viewport(), target->rect().center());
        QVERIFY(window.scroll.viewport()->rect().contains(targetCentre));
        QCOMPARE(window.rowUnder(targetCentre.y()), target);
    }

    void visibleRowsAreNamedByTheirText()
    {
        Window window;
        window.show(numbered(2000));
        window.open();
        window.list->scrollToRow(1234);
        const QList<TextRow*> seen = window.seenRows();
        QVERIFY(seen.size() >= 5);
        for (TextRow* row : seen) {
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
            QVERIFY(accessible);
            QCOMPARE(accessible->text(QAccessible::Name), row->text());
            QCOMPARE(accessible->role(), QAccessible::ListItem);
        }
        QVERIFY(std::any_of(seen.cbegin(), seen.cend(),
                            [](TextRow* row) { return row->text() == QStringLiteral("Tenant 1234"); }));
    }

    void aFilterThatEmptiesTheListAndRefillsIt()
    {
        Window window;
        window.show(numbered(2000));
        window.open();
        window.scroll.verticalScrollBar()->setValue(window.scroll.verticalScrollBar()->maximum());
        const int rowHeight = window.list->madeRows().constFirst()->height();

        window.show({});
        QCOMPARE(window.list->count(), 0);
        QVERIFY(window.list->madeRows().isEmpty());
        QTRY_VERIFY(window.list->findChildren<TextRow*>().isEmpty());
        QTRY_COMPARE(window.list->height(), 0);

        window.show(numbered(3, QStringLiteral("Flat")));
        QTRY_COMPARE(window.list->height(), 3 * rowHeight + 2);
        QTRY_COMPARE(window.seenRows().size(), 3);
        const QList<TextRow*> seen = window.seenRows();
        QCOMPARE(seen.at(0)->text(), QStringLiteral("Flat 0"));
        QCOMPARE(seen.at(2)->text(), QStringLiteral("Flat 2"));
        QCOMPARE(window.scroll.verticalScrollBar()->value(), 0);
        QTest::mouseClick(seen.at(1), Qt::LeftButton);
        QCOMPARE(window.pressed, QStringList{QStringLiteral("Flat 1")});
    }

    void aReloadShowsTheNewRows()
    {
        Window window;
        window.show(numbered(500));
        window.open();
        window.list->scrollToRow(250);
        QStringList renamed = numbered(500);
        renamed[250] = QStringLiteral("Renamed tenant");
        renamed.removeAt(10);
        window.show(renamed);
        QTRY_COMPARE(window.list->findChildren<TextRow*>().size(), window.list->madeRows().size());
        for (QWidget* made : window.list->madeRows()) {
            const auto* row = static_cast<TextRow*>(made);
            QCOMPARE(row->text(), renamed.at(window.list->indexOf(row)));
        }
        QCOMPARE(static_cast<TextRow*>(window.list->scrollToRow(249))->text(), QStringLiteral("Renamed tenant"));
    }

    void cardsGoInLinesAsWideAsTheListTakes()
    {
        Window window;
        window.showCards(numbered(200, QStringLiteral("Block")));
        window.open();
        QCOMPARE(window.list->count(), 67);
        // Line 30 holds cards 90 to 92; the third is at the right.
        QWidget* line = window.list->scrollToRow(30);
        QVERIFY(line);
        auto cards = line->findChildren<TextRow*>();
        QCOMPARE(cards.size(), 3);
        std::sort(cards.begin(), cards.end(), [](TextRow* a, TextRow* b) { return a->x() < b->x(); });
        QCOMPARE(cards.at(2)->text(), QStringLiteral("Block 92"));
        QTest::mouseClick(cards.at(2), Qt::LeftButton);
        QCOMPARE(window.pressed, QStringList{QStringLiteral("Block 92")});
        // The last line has two cards over the whole width.
        QWidget* last = window.list->scrollToRow(66);
        QCOMPARE(last->findChildren<TextRow*>().size(), 2);

        window.scroll.resize(400, 400);
        QTRY_COMPARE(window.list->count(), 200);
        QWidget* single = window.list->scrollToRow(92);
        QVERIFY(single);
        QCOMPARE(single->findChildren<TextRow*>().size(), 1);
        QCOMPARE(single->findChild<TextRow*>()->text(), QStringLiteral("Block 92"));
    }

    // Assistive technology finds every row of a long list, made or not, named as the row is, and
    // brings any of them into view and focus, or presses it, as the row itself does.
    void aLongListIsWholeToAssistiveTechnology()
    {
        Window window;
        window.show(numbered(2000));
        window.open();
        window.scroll.activateWindow();
        QAccessibleInterface* list = accessible(window.list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->childCount(), 2000);
        for (int index = 0; index < 2000; ++index) {
            QAccessibleInterface* row = list->child(index);
            QVERIFY(row && row->isValid());
            QCOMPARE(row->role(), QAccessible::ListItem);
            QCOMPARE(row->text(QAccessible::Name), window.shownTexts.at(index));
            QCOMPARE(list->indexOfChild(row), index);
            QCOMPARE(row->parent(), list);
        }
        // Reading them made no row.
        QVERIFY(window.list->madeRows().size() < 40);
        QTRY_COMPARE(window.list->findChildren<TextRow*>().size(), window.list->madeRows().size());

        QAccessibleInterface* last = list->child(1999);
        QVERIFY(!window.list->rowAt(1999));
        QVERIFY(last->state().offscreen);
        QVERIFY(last->state().focusable);
        QCOMPARE(last->actionInterface()->actionNames(), (QStringList{QAccessibleActionInterface::pressAction(),
                                                                      QAccessibleActionInterface::setFocusAction()}));
        last->actionInterface()->doAction(QAccessibleActionInterface::setFocusAction());
        auto* row = static_cast<TextRow*>(window.list->rowAt(1999));
        QVERIFY(row);
        QTRY_VERIFY(row->hasFocus());
        QVERIFY(window.seenRows().contains(row));
        QCOMPARE(list->child(1999)->object(), row);
        QCOMPARE(list->indexOfChild(accessible(row)), 1999);
        QCOMPARE(accessible(row)->parent(), list);

        // Far from the view now: its press is the row's press.
        QVERIFY(!window.list->rowAt(3));
        list->child(3)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.pressed, QStringList{QStringLiteral("Tenant 3")});
        QVERIFY(window.seenRows().contains(static_cast<TextRow*>(window.list->rowAt(3))));

        // Other rows: the earlier stand-ins are no longer rows of the list.
        QAccessibleInterface* earlier = list->child(1500);
        window.show(numbered(20, QStringLiteral("Flat")));
        QVERIFY(!earlier->isValid());
        QCOMPARE(list->childCount(), 20);
        QCOMPARE(list->child(19)->text(QAccessible::Name), QStringLiteral("Flat 19"));
    }

    void theArrowsHomeAndEndMoveThroughTheRows()
    {
        Window window;
        window.show(numbered(2000));
        window.open();
        window.scroll.activateWindow();
        window.list->rowAt(0)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window.list->rowAt(0)->hasFocus());
        const QList<std::pair<Qt::Key, int>> steps = {
            {Qt::Key_End, 1999}, {Qt::Key_Up, 1998}, {Qt::Key_Down, 1999}, {Qt::Key_Down, 1999},
            {Qt::Key_Home, 0},   {Qt::Key_Up, 0},    {Qt::Key_Down, 1},
        };
        for (const auto& [key, index] : steps) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QWidget* focused = QApplication::focusWidget();
            QCOMPARE(window.list->indexOf(focused), index);
            QVERIFY(window.seenRows().contains(static_cast<TextRow*>(focused)));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(window.pressed, QStringList{QStringLiteral("Tenant 1")});
    }

    // Cards in lines are items of the list, not of their line: all of them are counted, and the
    // arrows go across a line and down to the card below.
    void cardsInLinesAreItemsOfTheList()
    {
        Window window;
        window.showCards(numbered(200, QStringLiteral("Block")));
        window.open();
        window.scroll.activateWindow();
        QAccessibleInterface* list = accessible(window.list);
        QCOMPARE(list->childCount(), 200);
        QAccessibleInterface* first = list->child(0);
        QCOMPARE(first->object(), window.list->itemAt(0));
        QCOMPARE(first->parent(), list);
        QCOMPARE(list->indexOfChild(first), 0);
        QCOMPARE(list->child(4)->text(QAccessible::Name), QStringLiteral("Block 4"));

        QVERIFY(!window.list->itemAt(199));
        list->child(199)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(window.pressed, QStringList{QStringLiteral("Block 199")});

        window.list->scrollToItem(4)->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(window.list->indexOfItem(QApplication::focusWidget()), 4);
        for (const auto& [key, index] : QList<std::pair<Qt::Key, int>>{
                 {Qt::Key_Right, 5}, {Qt::Key_Down, 8}, {Qt::Key_Left, 7}, {Qt::Key_Up, 4}, {Qt::Key_End, 199}}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            QCOMPARE(window.list->indexOfItem(QApplication::focusWidget()), index);
        }
    }

    // Lines of a ledger, which cannot be pressed, are list items named by what they show, made while
    // assistive technology listens.
    void linesThatCannotBePressedAreNamedListItems()
    {
        QAccessible::installUpdateHandler([](QAccessibleEvent* event) { event->accessibleInterface(); });
        QAccessible::setActive(true);
        Window window;
        window.list->setRows(300, [](int index) { return new LedgerLine(QStringLiteral("%1 Oct 2026").arg(index)); });
        window.open();
        QAccessibleInterface* list = accessible(window.list);
        for (int index : {0, 1, 299}) {
            QAccessibleInterface* line = list->child(index);
            QCOMPARE(line->role(), QAccessible::ListItem);
            QCOMPARE(line->text(QAccessible::Name), QStringLiteral("%1 Oct 2026, ₹12,000").arg(index));
            QVERIFY(!line->actionInterface() || line->actionInterface()->actionNames().isEmpty());
        }
        QCOMPARE(list->child(0)->object(), window.list->rowAt(0));
        QAccessible::setActive(false);
        QAccessible::installUpdateHandler(nullptr);
    }

    void theKeyboardMovesThroughTheRowsInOrder()
    {
        Window window;
        window.show(numbered(300));
        window.open();
        window.scroll.activateWindow();
        window.list->rowAt(0)->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(window.list->rowAt(0)->hasFocus());
        // Well past the rows made at first: each Tab brings the next row into view and makes more.
        for (int index = 1; index <= 60; ++index) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            QCOMPARE(window.list->indexOf(focused), index);
        }
        auto* focused = static_cast<TextRow*>(QApplication::focusWidget());
        QVERIFY(window.seenRows().contains(focused));
        QTest::keyClick(focused, Qt::Key_Space);
        QCOMPARE(window.pressed, QStringList{QStringLiteral("Tenant 60")});

        // The focused row stays while the view scrolls far away from it.
        window.scroll.verticalScrollBar()->setValue(window.scroll.verticalScrollBar()->maximum());
        QCOMPARE(window.list->rowAt(60), focused);
        QCOMPARE(QApplication::focusWidget(), focused);
    }
};

QTEST_MAIN(TestVirtualRowList)
#include "test_virtual_row_list.moc"
