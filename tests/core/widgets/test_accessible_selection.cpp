// Choosing an entry of a drop-down's list, or a day of the date picker, as assistive technology
// does it (a screen reader's or voice control's action on the entry, which is its cell's toggle):
// the entry is chosen as a click chooses it, and the keyboard and the pointer work as before. A day
// outside the picker's range is disabled, as it is drawn.

#include "app/theme/app_colors.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/app_dropdown.h"
#include "platform/ui/date_picker_dialog.h"
#include "support/accessible_lookup.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QBrush>
#include <QCalendarWidget>
#include <QComboBox>
#include <QFont>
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

    // The days outside the picker's range are drawn and told as disabled and offer no action; the
    // days within it, of the month or beside it, are enabled.
    void aDayOutsideTheRangeIsDisabled_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("day");
        QTest::addColumn<bool>("firstOfItsName");
        QTest::addColumn<bool>("disabled");
        // April 2026 starts on a Wednesday: its first week shows 29 to 31 March, its last two 1 to 9 May.
        const QDate noFirst = DatePickerDialog::defaultFirstDate();
        const QDate noLast = DatePickerDialog::defaultLastDate();
        QTest::newRow("after the last date") << noFirst << QDate(2026, 4, 15) << QStringLiteral("20") << true << true;
        QTest::newRow("the day after the last")
            << noFirst << QDate(2026, 4, 15) << QStringLiteral("16") << true << true;
        QTest::newRow("the last date") << noFirst << QDate(2026, 4, 15) << QStringLiteral("15") << true << false;
        QTest::newRow("the next month's, after the last")
            << noFirst << QDate(2026, 4, 15) << QStringLiteral("2") << false << true;
        QTest::newRow("before the first date") << QDate(2026, 4, 5) << noLast << QStringLiteral("3") << true << true;
        QTest::newRow("the month before's, before the first")
            << QDate(2026, 4, 5) << noLast << QStringLiteral("30") << true << true;
        QTest::newRow("the first date") << QDate(2026, 4, 5) << noLast << QStringLiteral("5") << true << false;
        QTest::newRow("the next month's, in range") << noFirst << noLast << QStringLiteral("2") << false << false;
    }
    void aDayOutsideTheRangeIsDisabled()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, day);
        QFETCH(bool, firstOfItsName);
        QFETCH(bool, disabled);
        DatePickerDialog picker(QDate(2026, 4, 8), first, last);
        picker.resize(340, 420);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        accessible(picker.calendar());
        auto* view = picker.calendar()->findChild<QAbstractItemView*>();
        QAccessibleInterface* days = accessible(view);
        QCOMPARE(days->role(), QAccessible::Table);
        const QList<QAccessibleInterface*> cells = cellsNamed(days, day);
        QVERIFY(!cells.isEmpty());
        QAccessibleInterface* cell = firstOfItsName ? cells.first() : cells.last();
        QCOMPARE(cell->role(), QAccessible::Cell);
        QCOMPARE(bool(cell->state().disabled), disabled);
        QCOMPARE(bool(cell->state().selectable), !disabled);
        QVERIFY(cell->actionInterface());
        QCOMPARE(cell->actionInterface()->actionNames().isEmpty(), disabled);
        QAccessibleTableCellInterface* place = cell->tableCellInterface();
        QVERIFY(place);
        QCOMPARE(days->tableInterface()->cellAt(place->rowIndex(), place->columnIndex()), cell);
        QCOMPARE(days->indexOfChild(cell), place->rowIndex() * 7 + place->columnIndex());

        // As it is drawn: a disabled day in the faint colour, struck out.
        const QModelIndex index = view->model()->index(place->rowIndex(), place->columnIndex());
        const QFont font = index.data(Qt::FontRole).value<QFont>();
        QCOMPARE(font.strikeOut(), disabled);
        if (disabled) {
            // (the days of the months beside the one shown keep the calendar's own pale colour)
            const QColor drawn = index.data(Qt::ForegroundRole).value<QBrush>().color();
            QVERIFY2(drawn == color(AppColors::faint) ||
                         drawn == view->palette().color(QPalette::Disabled, QPalette::Text),
                     qPrintable(drawn.name()));
            // Its action, if asked for all the same, chooses nothing.
            cell->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QCOMPARE(picker.selectedDate(), QDate(2026, 4, 8));
            // Nor does a click.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
            QCOMPARE(picker.selectedDate(), QDate(2026, 4, 8));
        }
    }

    // The weekdays' names head the columns; none is a day that can be chosen.
    void theWeekdaysHeadTheColumns()
    {
        DatePickerDialog picker(QDate(2026, 4, 8));
        picker.resize(340, 420);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QAccessibleInterface* days = accessible(picker.calendar()->findChild<QAbstractItemView*>());
        QCOMPARE(days->childCount(), 49);
        QAccessibleInterface* sunday = days->tableInterface()->cellAt(0, 0);
        QCOMPARE(sunday->role(), QAccessible::ColumnHeader);
        QCOMPARE(sunday->text(QAccessible::Name), QStringLiteral("S"));
        QVERIFY(sunday->actionInterface()->actionNames().isEmpty());
        QAccessibleInterface* eighth = cellsNamed(days, QStringLiteral("8")).first();
        QVERIFY(eighth->state().selected);
        QCOMPARE(eighth->tableCellInterface()->columnHeaderCells(),
                 QList<QAccessibleInterface*>{days->tableInterface()->cellAt(0, 3)});
    }
};

QTEST_MAIN(TestAccessibleSelection)
#include "test_accessible_selection.moc"
