// Choosing an entry of a drop-down's list, or a day of the date picker, as assistive technology
// does it (a screen reader's or voice control's action on the entry, which is its cell's toggle):
// the entry is chosen as a click chooses it, and the keyboard and the pointer work as before.

#include "core/widgets/accessibility.h"
#include "core/widgets/app_dropdown.h"
#include "platform/ui/date_picker_dialog.h"
#include "support/accessible_lookup.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QComboBox>
#include <QTest>

namespace {

// The cells of an item view named `name`, in the order of the tree.
QList<QAccessibleInterface*> cellsNamed(QAccessibleInterface* view, const QString& name)
{
    QList<QAccessibleInterface*> cells;
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface* child = view->child(i);
        if (child && child->text(QAccessible::Name) == name)
            cells << child;
    }
    return cells;
}

// The list of a drop-down, as assistive technology reaches it: the box's child that is a list.
QAccessibleInterface* listOf(QComboBox* box)
{
    QAccessibleInterface* interface = accessible(box);
    for (int i = 0; i < interface->childCount(); ++i) {
        if (interface->child(i)->role() == QAccessible::List)
            return interface->child(i);
    }
    return nullptr;
}

void toggle(QAccessibleInterface* cell)
{
    QAccessibleActionInterface* actions = cell->actionInterface();
    QVERIFY(actions && actions->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    actions->doAction(QAccessibleActionInterface::toggleAction());
}

struct Dropdown {
    AppDropdown box{QStringLiteral("Choose a tenant")};
    QStringList changes;

    Dropdown()
    {
        box.addEntry(QStringLiteral("t1"), QStringLiteral("Asha Rao"));
        box.addEntry(QStringLiteral("t2"), QStringLiteral("Meera Pillai"));
        box.addEntry(QStringLiteral("t3"), QStringLiteral("Rohan Mehta"));
        box.setOnChanged([this](const QString& id) { changes << id; });
        box.resize(300, box.sizeHint().height());
    }
};

} // namespace

class TestAccessibleSelection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { installAccessibleInterfaces(); }

    void aDropDownsEntryIsChosenByItsAction_data()
    {
        QTest::addColumn<bool>("listShown");
        QTest::addColumn<QString>("chosenBefore");
        QTest::newRow("list closed, nothing chosen") << false << QString();
        QTest::newRow("list closed, another chosen") << false << QStringLiteral("t1");
        QTest::newRow("list open") << true << QStringLiteral("t3");
    }

    void aDropDownsEntryIsChosenByItsAction()
    {
        QFETCH(bool, listShown);
        QFETCH(QString, chosenBefore);
        Dropdown dropdown;
        if (!chosenBefore.isEmpty())
            dropdown.box.setCurrentId(chosenBefore);
        dropdown.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dropdown.box));
        QComboBox* box = dropdown.box.comboBox();
        QAccessibleInterface* list = listOf(box);
        QVERIFY(list);
        if (listShown) {
            box->showPopup();
            QTRY_VERIFY(box->view()->isVisible());
            QCOMPARE(dropdown.box.currentId(), std::optional(chosenBefore)); // opening it chose nothing
        }
        const QList<QAccessibleInterface*> cells = cellsNamed(list, QStringLiteral("Meera Pillai"));
        QCOMPARE(cells.size(), 1);
        toggle(cells.first());
        QCOMPARE(dropdown.box.currentId(), std::optional(QStringLiteral("t2")));
        QCOMPARE(dropdown.changes, QStringList{QStringLiteral("t2")});
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(accessible(box)->text(QAccessible::Value), QStringLiteral("Meera Pillai"));
    }

    // In the open list the arrows move through the entries and Enter chooses one, as before.
    void theKeyboardChoosesInTheOpenListOnlyWithEnter()
    {
        Dropdown dropdown;
        dropdown.box.setCurrentId(QStringLiteral("t1"));
        dropdown.box.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dropdown.box));
        QComboBox* box = dropdown.box.comboBox();
        QVERIFY(listOf(box));
        box->showPopup();
        QTRY_VERIFY(box->view()->isVisible());
        QTest::keyClick(box->view(), Qt::Key_Down);
        QTest::keyClick(box->view(), Qt::Key_Down);
        QVERIFY(box->view()->isVisible());
        QCOMPARE(dropdown.box.currentId(), std::optional(QStringLiteral("t1")));
        QVERIFY(dropdown.changes.isEmpty());
        QTest::keyClick(box->view(), Qt::Key_Return);
        QCOMPARE(dropdown.box.currentId(), std::optional(QStringLiteral("t3")));
        QCOMPARE(dropdown.changes, QStringList{QStringLiteral("t3")});
    }

    void aDayIsChosenByItsAction_data()
    {
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("firstOfItsName"); // else the last cell of that name
        QTest::addColumn<QDate>("expected");
        // April 2026 starts on a Wednesday: its first week shows 29 to 31 March, its last two 1 to 9 May.
        const QDate noLimit = DatePickerDialog::defaultLastDate();
        QTest::newRow("a day of the month") << noLimit << QStringLiteral("20") << true << QDate(2026, 4, 20);
        QTest::newRow("a day of the month before") << noLimit << QStringLiteral("29") << true << QDate(2026, 3, 29);
        QTest::newRow("the same number in the month") << noLimit << QStringLiteral("29") << false << QDate(2026, 4, 29);
        QTest::newRow("a day of the month after") << noLimit << QStringLiteral("2") << false << QDate(2026, 5, 2);
        QTest::newRow("a day past the last allowed")
            << QDate(2026, 4, 15) << QStringLiteral("20") << true << QDate(2026, 4, 8);
    }

    void aDayIsChosenByItsAction()
    {
        QFETCH(QDate, last);
        QFETCH(QString, day);
        QFETCH(bool, firstOfItsName);
        QFETCH(QDate, expected);
        DatePickerDialog picker(QDate(2026, 4, 8), {}, last);
        picker.resize(340, 420);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        accessible(picker.calendar()); // as a walk of the tree reaches the days: through the calendar
        QAccessibleInterface* days = accessible(picker.calendar()->findChild<QAbstractItemView*>());
        const QList<QAccessibleInterface*> cells = cellsNamed(days, day);
        QVERIFY(!cells.isEmpty());
        toggle(firstOfItsName ? cells.first() : cells.last());
        QCOMPARE(picker.selectedDate(), expected);
        QCOMPARE(picker.calendar()->monthShown(), expected.month());
    }
};

QTEST_MAIN(TestAccessibleSelection)
#include "test_accessible_selection.moc"
