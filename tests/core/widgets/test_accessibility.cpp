// What assistive technology (a screen reader, a UI automation tool) finds in the shared components:
// names, roles, states and press actions, as read through Qt's accessibility interfaces, and that
// their actions do what a click does.

#include "app/navigation/desktop_sidebar.h"
#include "app/navigation/member_badge.h"
#include "app/navigation/sidebar_item.h"
#include "core/widgets/accessibility.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chip_group.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/pressable_row.h"
#include "core/widgets/segmented_control.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/popup_menu_button.h"
#include "support/accessible_lookup.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Reads the name as a client would, through the object's accessibility interface and not from the
// widget's own getters, so a label that is painted but not exposed makes the comparison fail.
QString nameOf(QObject* object)
{
    return accessible(object)->text(QAccessible::Name);
}

// An object with no action interface counts as one that can't be pressed. Cards and rows can
// therefore be asked before they have a tap action.
bool canPress(QObject* object)
{
    QAccessibleActionInterface* actions = accessible(object)->actionInterface();
    return actions && actions->actionNames().contains(QAccessibleActionInterface::pressAction());
}

// The object must have an action interface, as none is checked for here. Whether the press is
// offered is not asked either, which lets a test press a disabled or busy button and see that
// nothing happens.
void press(QObject* object)
{
    accessible(object)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

} // namespace

// The widgets are read without ever being shown, so what they expose can't depend on being visible
// on screen. Where a press is tested, the result is read twice: from the callback's record and
// from the state exposed afterwards.
class TestAccessibility : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs this once before the first test. The interfaces must be installed before a test
    // asks for one, because the roles, names and states compared below are read through them.
    void initTestCase() { installAccessibleInterfaces(); }

    void badgeIsReadAsItsText_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("read");
        // Both rows use the overdue status. An empty text falls back to the status's own
        // "OVERDUE", while a given "overdue" is read in lower case, so upper case belongs to the
        // default text and is not applied to what a caller passes.
        QTest::newRow("default text") << QString() << QStringLiteral("OVERDUE");
        QTest::newRow("given text keeps its case") << QStringLiteral("overdue") << QStringLiteral("overdue");
    }

    void badgeIsReadAsItsText()
    {
        QFETCH(QString, given);
        QFETCH(QString, read);
        AppStatusBadge badge(AppStatus::overdue, given);
        QCOMPARE(accessible(&badge)->role(), QAccessible::StaticText);
        QCOMPARE(nameOf(&badge), read);
    }

    void memberBadgeIsReadAsItsInitials()
    {
        MemberBadge badge;
        badge.setInitials(QStringLiteral("AR"));
        QCOMPARE(accessible(&badge)->role(), QAccessible::StaticText);
        QCOMPARE(nameOf(&badge), QStringLiteral("AR"));
        // The size is a fixed square already after setInitials(), with no layout and no show()
        // needed.
        QCOMPARE(badge.size(), QSize(MemberBadge::kSize, MemberBadge::kSize));
    }

    void filterChipExposesItsSelectionAndNeverTogglesItself()
    {
        AppFilterChip chip(QStringLiteral("Overdue"));
        // The tap action only counts and leaves the selection alone. Any change of state after a
        // click would therefore come from the chip itself, as it would with an ordinary checkable
        // button.
        int taps = 0;
        chip.setTapAction([&taps] { ++taps; });
        QCOMPARE(nameOf(&chip), QStringLiteral("Overdue"));
        QCOMPARE(accessible(&chip)->role(), QAccessible::RadioButton);
        QVERIFY(accessible(&chip)->state().checkable);
        QVERIFY(!accessible(&chip)->state().checked);
        chip.setSelected(true);
        QVERIFY(accessible(&chip)->state().checked);

        // A click runs the action; only the page changes the selection.
        chip.click();
        QCOMPARE(taps, 1);
        QVERIFY(chip.isSelected());
        QVERIFY(accessible(&chip)->state().checked);
        // The same check from the other side: an unselected chip that is clicked stays unchecked,
        // so a click neither clears nor sets the selection.
        chip.setSelected(false);
        chip.click();
        QVERIFY(!accessible(&chip)->state().checked);
    }

    // What assistive technology may invoke on a chip of a single choice: its press (or, as UI
    // Automation chooses a radio button, its toggle) chooses it as a click does.
    void chipsAreRadioButtonsOfANamedGroupThatAPressChooses_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("press") << QAccessibleActionInterface::pressAction();
        QTest::newRow("toggle") << QAccessibleActionInterface::toggleAction();
    }

    void chipsAreRadioButtonsOfANamedGroupThatAPressChooses()
    {
        QFETCH(QString, action);
        ChipGroup group(QStringLiteral("Format"));
        // The tap actions hold this list by reference. The action of the first chip is made while
        // the list is still empty, yet when it runs it sees all three chips and can clear the
        // other two.
        QList<AppFilterChip*> chips;
        int chosen = -1;
        for (const char* label : {"PDF", "Excel (.xlsx)", "CSV"}) {
            auto* chip = new AppFilterChip(QString::fromUtf8(label));
            // Taken before the chip is appended, so the size is the chip's own position: 0 for
            // PDF, 1 for Excel, 2 for CSV. It is captured by value, since each action needs its
            // own number.
            const int index = static_cast<int>(chips.size());
            chip->setTapAction([&chips, &chosen, index] {
                chosen = index;
                for (qsizetype i = 0; i < chips.size(); ++i)
                    chips[i]->setSelected(i == index);
            });
            group.addChip(chip);
            chips << chip;
        }
        QCOMPARE(accessible(&group)->role(), QAccessible::Grouping);
        QCOMPARE(nameOf(&group), QStringLiteral("Format"));
        QAccessibleInterface* excel = accessible(chips[1]);
        QCOMPARE(excel->parent()->object(), &group);
        // The press has to come first in the list. value(0) gives an empty string for an empty
        // list, so a chip without actions fails the comparison and does not read out of range.
        QCOMPARE(excel->actionInterface()->actionNames().value(0), QAccessibleActionInterface::pressAction());

        excel->actionInterface()->doAction(action);
        // Excel is at position 1, so chosen goes from -1 to 1 whichever action the row names. The
        // checked states that follow come from the loop in the tap action, which selects position
        // 1 and clears 0 and 2.
        QCOMPARE(chosen, 1);
        QVERIFY(excel->state().checked);
        QVERIFY(!accessible(chips[0])->state().checked);
    }

    void segmentsAreRadioButtonsOfANamedGroupThatAPressChooses()
    {
        SegmentedControl methods({QStringLiteral("UPI"), QStringLiteral("Bank"), QStringLiteral("Cash")});
        methods.setAccessibleName(QStringLiteral("Method"));
        // Every notification is kept, not just the last index. Comparing with {2} then also fails
        // if one press reports the change twice.
        QList<int> changes;
        methods.setOnChanged([&changes](int index) { changes << index; });
        QCOMPARE(accessible(&methods)->role(), QAccessible::Grouping);
        QCOMPARE(nameOf(&methods), QStringLiteral("Method"));
        // Segments are counted from 0 in the order of the constructor's list, so 2 is "Cash".
        QAccessibleInterface* cash = accessible(methods.segment(2));
        QCOMPARE(cash->role(), QAccessible::RadioButton);
        QCOMPARE(cash->text(QAccessible::Name), QStringLiteral("Cash"));
        QVERIFY(!cash->state().checked);

        cash->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(changes, QList<int>{2});
        QCOMPARE(methods.selectedIndex(), 2);
        QVERIFY(cash->state().checked);
        QVERIFY(!accessible(methods.segment(0))->state().checked);
    }

    void sidebarItemExposesTheShownDestination()
    {
        SidebarItem item(AppDestinationId::rent);
        // The name is read in the compact form, so "Rent" has to be exposed there too.
        item.setCompact(true);
        QCOMPARE(nameOf(&item), QStringLiteral("Rent"));
        QCOMPARE(accessible(&item)->role(), QAccessible::PageTab);
        QVERIFY(accessible(&item)->state().selectable);
        QVERIFY(!accessible(&item)->state().selected);
        // The destination shown is told as selected and not as checked: a tab must not look like
        // something that can be switched on and off.
        QVERIFY(!accessible(&item)->state().checkable);
        item.setSelected(true);
        QVERIFY(accessible(&item)->state().selected);
        // No action is given to this item, so the click has nothing to run. It must still leave
        // the selection as it was.
        item.click();
        QVERIFY(accessible(&item)->state().selected);
    }

    // The destinations as assistive technology uses them: a press opens the page (the shell
    // selects it); selecting as UI Automation does (toggling the tab when it is not selected, then
    // every other selected tab) leaves exactly that destination selected.
    void aDestinationsPressOpensItsPage_data()
    {
        QTest::addColumn<bool>("asUiAutomationSelects");
        QTest::newRow("press") << false;
        QTest::newRow("select") << true;
    }

    void aDestinationsPressOpensItsPage()
    {
        QFETCH(bool, asUiAutomationSelects);
        QList<AppDestinationId> opened;
        // The callback needs the sidebar that is being constructed with it, so it goes through
        // this pointer, which is null until the constructor has returned. The callback must not
        // run before then.
        DesktopSidebar* sidebar = nullptr;
        DesktopSidebar shell([&](AppDestinationId destination) {
            opened << destination;
            sidebar->setSelected(destination);
        });
        sidebar = &shell;
        // Selecting from code must not report an opened page. Otherwise the list would also hold
        // the dashboard, and the setSelected() inside the callback would call the callback again.
        shell.setSelected(AppDestinationId::dashboard);
        QAccessibleInterface* properties = accessible(shell.item(AppDestinationId::properties));
        const QStringList actions = properties->actionInterface()->actionNames();
        QCOMPARE(actions.value(0), QAccessibleActionInterface::pressAction());
        // The toggle is not advertised, so a client that lists the actions finds the press. It is
        // still accepted by doAction(), which the branch below relies on.
        QVERIFY(!actions.contains(QAccessibleActionInterface::toggleAction()));

        if (asUiAutomationSelects) {
            properties->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            // The callback has already moved the selection to properties, so the dashboard should
            // no longer be selected and no second toggle is sent. A tab left selected would be
            // toggled here, and the checks below would show what that did.
            for (AppDestinationId other : {AppDestinationId::dashboard, AppDestinationId::units}) {
                QAccessibleInterface* tab = accessible(shell.item(other));
                if (tab->state().selected)
                    tab->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
        } else {
            properties->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        }
        // Both ways must open the page exactly once: a list with the same destination twice would
        // fail.
        QCOMPARE(opened, QList<AppDestinationId>{AppDestinationId::properties});
        QVERIFY(properties->state().selected);
        QVERIFY(!accessible(shell.item(AppDestinationId::dashboard))->state().selected);
        // Toggling the tab of the page shown does nothing.
        properties->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        QCOMPARE(opened.size(), 1);
    }

    void buttonIsNamedByItsLabelAsPainted()
    {
        // Qt takes a single "&" in a button's text as the mark of a shortcut key and leaves it out
        // of the name it exposes. This label has to keep it.
        AppButton button(QStringLiteral("Backup & Data"), AppButtonVariant::secondary);
        QCOMPARE(nameOf(&button), QStringLiteral("Backup & Data"));
        QCOMPARE(accessible(&button)->role(), QAccessible::Button);

        int presses = 0;
        press(&button); // no action: disabled, nothing happens
        QCOMPARE(presses, 0);
        QVERIFY(accessible(&button)->state().disabled);
        button.setAction([&presses] { ++presses; });
        QVERIFY(canPress(&button));
        press(&button);
        QCOMPARE(presses, 1);

        // A busy button still accepts the request but runs nothing, so the count stays at 1.
        button.setBusy(true);
        QVERIFY(accessible(&button)->state().busy);
        press(&button);
        QCOMPARE(presses, 1);

        // The button is still busy here, and its name follows the new text all the same.
        button.setText(QStringLiteral("Done"));
        QCOMPARE(nameOf(&button), QStringLiteral("Done"));
    }

    void textFieldIsNamedByItsHintOrItsLabel()
    {
        AppTextField field;
        field.setHint(QStringLiteral("Monthly rent (₹)"));
        // The inner line edit is asked, not the field around it, because that is the widget that
        // takes the focus and the typing.
        QCOMPARE(nameOf(field.lineEdit()), QStringLiteral("Monthly rent (₹)"));
        QCOMPARE(accessible(field.lineEdit())->role(), QAccessible::EditableText);

        // The error is exposed as the description, which is separate from the name.
        field.setErrorText(QStringLiteral("Enter a valid monthly rent"));
        QCOMPARE(accessible(field.lineEdit())->text(QAccessible::Description),
                 QStringLiteral("Enter a valid monthly rent"));

        // A label beside the field names it when the hint does not say what it is for.
        AppTextField allocation;
        // The label is set before the hint on purpose: a hint that comes later must not replace
        // it, or the field would be read as "0".
        allocation.setAccessibleLabel(QStringLiteral("Rent due 14 Oct 2026 (max ₹8,000)"));
        allocation.setHint(QStringLiteral("0"));
        QCOMPARE(nameOf(allocation.lineEdit()), QStringLiteral("Rent due 14 Oct 2026 (max ₹8,000)"));
    }

    void iconButtonsAreNamedAndReachedWithTab()
    {
        AppTextField password;
        password.setHiddenText(true);
        // The first text picks the icon and the second is what gets read, so "visibility" must not
        // turn up as the name.
        QToolButton* eye =
            password.setTrailingButton(QStringLiteral("visibility"), QStringLiteral("Show password"), [] {});
        QCOMPARE(nameOf(eye), QStringLiteral("Show password"));
        // A test of one bit, so a policy that also takes focus by click passes, while one with
        // click alone or none fails.
        QVERIFY(eye->focusPolicy() & Qt::TabFocus);

        AppBar bar(QStringLiteral("Asha Rao"));
        QToolButton* plan = bar.addAction(QStringLiteral("event"), QStringLiteral("Plan Move-Out"), [] {});
        QCOMPARE(nameOf(bar.backButton()), QStringLiteral("Back"));
        QCOMPARE(nameOf(plan), QStringLiteral("Plan Move-Out"));

        PopupMenuButton menu;
        QCOMPARE(nameOf(&menu), QStringLiteral("Show menu"));
    }

    void calendarMonthButtonsAreNamed()
    {
        DatePickerDialog picker(QDate(2026, 3, 5));
        const QList<std::pair<const char*, const char*>> arrows = {{"qt_calendar_prevmonth", "Previous month"},
                                                                   {"qt_calendar_nextmonth", "Next month"}};
        // The arrows are found by the object names Qt's calendar gives them. If a Qt release
        // renamed them, the QVERIFY would end the test before the null pointer is used.
        for (const auto& [objectName, name] : arrows) {
            auto* arrow = picker.calendar()->findChild<QToolButton*>(QLatin1String(objectName));
            QVERIFY(arrow);
            QCOMPARE(nameOf(arrow), QLatin1String(name));
            QVERIFY(arrow->focusPolicy() & Qt::TabFocus);
        }
    }

    void dropdownIsNamedWhileNothingIsChosen()
    {
        AppDropdown dropdown(QStringLiteral("Choose a property"));
        dropdown.addEntry(QStringLiteral("p1"), QStringLiteral("Lake View Residency"));
        // Adding the first entry must not choose it. With nothing chosen the box is named by its
        // placeholder.
        QVERIFY(!dropdown.currentId());
        QCOMPARE(nameOf(dropdown.comboBox()), QStringLiteral("Choose a property"));
    }

    void pressableRowIsAButtonNamedByWhatItShows()
    {
        PressableRow row;
        // The layout is given the row as parent, so the widgets added to it become the row's
        // children and are deleted with it. The order of adding is also the order of the parts in
        // the name.
        auto* layout = new QVBoxLayout(&row);
        layout->addWidget(new QLabel(QStringLiteral("Asha Rao")));
        layout->addWidget(new ElidedLabel(QStringLiteral("Lake View Residency • A-101")));
        layout->addWidget(new AppStatusBadge(AppStatus::paid));
        auto* hidden = new QLabel(QStringLiteral("not shown"));
        layout->addWidget(hidden);
        // The row is never shown, so isVisible() is false for all its labels. Only this explicit
        // hide() sets this one apart, and the name has to leave it out.
        hidden->hide();
        auto* menu = new PopupMenuButton; // a control of its own, read apart from the row
        layout->addWidget(menu);

        QVERIFY(!canPress(&row)); // no tap action yet
        int taps = 0;
        row.setTapAction([&taps] { ++taps; });
        QCOMPARE(accessible(&row)->role(), QAccessible::Button);
        // The visible texts are joined with a comma and a space. The badge adds its default
        // "PAID", while neither "not shown" nor the menu's "Show menu" appears.
        QCOMPARE(nameOf(&row), QStringLiteral("Asha Rao, Lake View Residency • A-101, PAID"));
        QVERIFY(canPress(&row));
        press(&row);
        QCOMPARE(taps, 1);
    }

    void tappableCardIsAButton()
    {
        AppCard card;
        card.contentLayout()->addWidget(new QLabel(QStringLiteral("Payments / Allocations")));
        card.contentLayout()->addWidget(new QLabel(QStringLiteral("Every payment and exactly how it was applied.")));
        QVERIFY(!canPress(&card));
        int taps = 0;
        // The tap action is what makes the card a button named by its labels; before it is set
        // there is nothing to press.
        card.setTapAction([&taps] { ++taps; });
        QCOMPARE(accessible(&card)->role(), QAccessible::Button);
        QCOMPARE(nameOf(&card),
                 QStringLiteral("Payments / Allocations, Every payment and exactly how it was applied."));
        press(&card);
        QCOMPARE(taps, 1);
    }

    // A card that opens nothing (the sign-in card, a section of a page) is a group whose labels are
    // read one by one, not a button named with all of them.
    void cardThatOpensNothingIsAGroupOfItsLabels()
    {
        AppCard card;
        card.contentLayout()->addWidget(new QLabel(QStringLiteral("17 Oct 2026")));
        card.contentLayout()->addWidget(new AppStatusBadge(AppStatus::paid));
        QAccessibleInterface* group = accessible(&card);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QVERIFY(group->text(QAccessible::Name).isEmpty());
        QVERIFY(!canPress(&card));
        QStringList read;
        // Walks the children as a screen reader would. Comparing the whole list afterwards checks
        // their order and number as well as their texts, so an extra or missing child fails.
        for (int i = 0; i < group->childCount(); ++i) {
            QCOMPARE(group->child(i)->role(), QAccessible::StaticText);
            read << group->child(i)->text(QAccessible::Name);
        }
        QCOMPARE(read, (QStringList{QStringLiteral("17 Oct 2026"), QStringLiteral("PAID")}));
    }

    void dateFieldIsNamedByItsLabelAndDate()
    {
        DatePickerField start(QStringLiteral("Start date"), QDate(2026, 3, 5));
        QCOMPARE(accessible(&start)->role(), QAccessible::Button);
        // The name is the label, a comma and the date as year, month and day with leading zeros: 5
        // March 2026 is read as 2026-03-05.
        QCOMPARE(nameOf(&start), QStringLiteral("Start date, 2026-03-05"));
        QVERIFY(canPress(&start));

        // Without a label of its own the field shows no caption; a page's caption beside it names it.
        DatePickerField moveOut(QString(), QDate(2026, 12, 16));
        // The name set from outside takes the label's place and does not replace the whole text:
        // the date is still added after it.
        moveOut.setAccessibleName(QStringLiteral("Move-out date"));
        QCOMPARE(nameOf(&moveOut), QStringLiteral("Move-out date, 2026-12-16"));
        moveOut.resize(300, moveOut.sizeHint().height());
        QVERIFY(moveOut.sizeHint().height() < start.sizeHint().height());
    }
};

// Creates the application object that widgets need and runs the slots. The class is declared in a
// .cpp file, so its generated moc code has to be included below.
QTEST_MAIN(TestAccessibility)
#include "test_accessibility.moc"
