#include "platform/ui/date_picker_dialog.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"
#include "platform/clock/clock.h"

#include <QCalendarWidget>
#include <QLocale>
#include <QTextCharFormat>
#include <QToolButton>
#include <QVBoxLayout>

DatePickerDialog::DatePickerDialog(QDate initial, QDate first, QDate last, QWidget* parent)
    : AppDialog(QStringLiteral("Select date"), 340, parent)
    , m_first(first.isValid() ? first : defaultFirstDate())
    , m_last(last.isValid() ? last : defaultLastDate())
    , m_calendar(new QCalendarWidget)
{
    setObjectName(QStringLiteral("datePicker"));
    if (m_last < m_first) {
        m_last = m_first;
    }
    const QDate start = initial.isValid() ? initial : Clock::today();
    m_calendar->setObjectName(QStringLiteral("datePickerCalendar"));
    m_calendar->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    m_calendar->setFirstDayOfWeek(Qt::Sunday);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_calendar->setGridVisible(false);
    m_calendar->setDateRange(m_first, m_last);
    m_calendar->setSelectedDate(qBound(m_first, start, m_last));
    QTextCharFormat weekend;
    weekend.setForeground(palette().color(QPalette::Text));
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    markDaysOutsideRange();
    m_calendar->setMinimumHeight(260);
    struct Arrow {
        const char* name;
        const char* symbol;
        const char* label;
    };
    const Arrow arrows[] = {{"qt_calendar_prevmonth", "chevron_left", "Previous month"},
                            {"qt_calendar_nextmonth", "chevron_right", "Next month"}};
    for (const Arrow& a : arrows) {
        if (auto* arrow = m_calendar->findChild<QToolButton*>(QLatin1String(a.name))) {
            arrow->setIcon(Icons::icon(QLatin1String(a.symbol), color(AppColors::ink)));
            arrow->setIconSize(QSize(22, 22));
            arrow->setAccessibleName(QLatin1String(a.label));
            arrow->setToolTip(arrow->accessibleName());
        }
    }
    // The month and year buttons too: every control of the picker is reached with the Tab key.
    for (QToolButton* button : m_calendar->findChildren<QToolButton*>())
        button->setFocusPolicy(Qt::TabFocus);
    contentLayout()->addWidget(m_calendar);
    setInitialFocus(m_calendar); // arrow keys and Enter work at once

    addCancelAction()->setObjectName(QStringLiteral("datePickerCancel"));
    addAction(
        QStringLiteral("OK"), [this] { closeWith(selectedDate()); }, AppButtonVariant::primary)
        ->setObjectName(QStringLiteral("datePickerOk"));
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) { closeWith(date); });
}

void DatePickerDialog::markDaysOutsideRange()
{
    // The calendar shows only the months of its range, but their grids hold days before the first
    // date and after the last: those are drawn as disabled, as the calendar holds them. A month's
    // grid reaches at most a week before its first day and two weeks after its last.
    QTextCharFormat outside;
    outside.setForeground(color(AppColors::faint));
    outside.setFontStrikeOut(true);
    const QDate firstShown = QDate(m_first.year(), m_first.month(), 1).addDays(-7);
    for (QDate day = firstShown; day < m_first; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, outside);
    const QDate lastShown = QDate(m_last.year(), m_last.month(), 1).addMonths(1).addDays(14);
    for (QDate day = m_last.addDays(1); day <= lastShown; day = day.addDays(1))
        m_calendar->setDateTextFormat(day, outside);
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}
