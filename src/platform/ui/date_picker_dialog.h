#pragma once

#include "platform/ui/app_dialog.h"

#include <QDate>

class QCalendarWidget;

// The date picker: a month calendar limited to first..last (both inclusive), opened at the initial
// date held within the limits; the days outside the limits are drawn, and told to assistive
// technology, as disabled. "OK", a double click or Enter on a day closes it with that date;
// "Cancel", Escape or a click outside close it without one.
class DatePickerDialog : public AppDialog {
    Q_OBJECT
public:
    static QDate defaultFirstDate() { return {2000, 1, 1}; }
    static QDate defaultLastDate() { return {2100, 1, 1}; }

    // Invalid limits stand for the defaults.
    DatePickerDialog(QDate initial, QDate first = {}, QDate last = {}, QWidget* parent = nullptr);

    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    QDate selectedDate() const;
    QCalendarWidget* calendar() const { return m_calendar; }

private:
    void markDaysOutsideRange();

    QDate m_first;
    QDate m_last;
    QCalendarWidget* m_calendar;
};
