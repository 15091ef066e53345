#include "platform/ui/date_picker_dialog.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"

#include <QCalendarWidget>
#include <QToolButton>
#include <QLocale>
#include <QTextCharFormat>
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
    const QDate start = initial.isValid() ? initial : QDate::currentDate();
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
    m_calendar->setMinimumHeight(260);
    const std::pair<const char*, const char*> arrows[] = {{"qt_calendar_prevmonth", "chevron_left"},
                                                          {"qt_calendar_nextmonth", "chevron_right"}};
    for (const auto& [name, symbol] : arrows) {
        if (auto* arrow = m_calendar->findChild<QToolButton*>(QLatin1String(name))) {
            arrow->setIcon(Icons::icon(QLatin1String(symbol), color(AppColors::ink)));
            arrow->setIconSize(QSize(22, 22));
        }
    }
    contentLayout()->addWidget(m_calendar);
    setInitialFocus(m_calendar); // arrow keys and Enter work at once

    addCancelAction()->setObjectName(QStringLiteral("datePickerCancel"));
    addAction(QStringLiteral("OK"), [this] { closeWith(selectedDate()); }, AppButtonVariant::primary)
        ->setObjectName(QStringLiteral("datePickerOk"));
    connect(m_calendar, &QCalendarWidget::activated, this, [this](QDate date) { closeWith(date); });
}

QDate DatePickerDialog::selectedDate() const
{
    return m_calendar->selectedDate();
}
