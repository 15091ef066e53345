#pragma once

class QCalendarWidget;
class QComboBox;

// Assistive technology chooses an entry of an item view (a drop-down's list, a calendar's days) by
// selecting it through its cell's toggle action. That moves neither the view's current entry nor
// runs what a click on the entry runs: these make such a selection do what the click does.
namespace AccessibleSelection {

// The entry selected in the drop-down's list is chosen as a click chooses it: the box shows it, the
// list closes, and the box reports it activated.
void chooseInDropDown(QComboBox* box);

// The day selected becomes the calendar's selected date, as a click on the day makes it (a day of
// the month before or after shows that month).
void chooseInCalendar(QCalendarWidget* calendar);

} // namespace AccessibleSelection
