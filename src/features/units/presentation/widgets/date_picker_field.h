#pragma once

#include "core/widgets/accessible_press.h"
#include "platform/ui/scoped_task.h"

#include <QDate>
#include <QWidget>

#include <functional>

class FieldFrame;
class QLabel;

// The shared date field: a small muted label above a box showing the date as yyyy-MM-dd with a
// calendar symbol at its right. When enabled, a tap opens the date picker at the date, limited to
// the first date (2000-01-01 when not given) and the last date (2100-01-01 when not given); a
// picked date goes to the on-changed action, a cancelled picker changes nothing. The field never
// changes its date by itself: the page stores the pick and calls setDate.
class DatePickerField : public QWidget, public AccessiblePress {
    Q_OBJECT
public:
    DatePickerField(const QString& label, QDate date, std::function<void(QDate)> onChanged = {}, QDate firstDate = {},
                    QDate lastDate = {}, QWidget* parent = nullptr);

    void setDate(QDate date);
    QDate date() const { return m_date; }

    // Invalid dates stand for the defaults.
    void setFirstDate(QDate first) { m_first = first; }
    void setLastDate(QDate last) { m_last = last; }
    QDate firstDate() const;
    QDate lastDate() const;

    void setOnChanged(std::function<void(QDate)> onChanged) { m_onChanged = std::move(onChanged); }

    QString label() const;
    QString displayText() const;

    // Year, month and day with leading zeros to 4, 2 and 2 digits, joined by "-".
    static QString formatDate(QDate date);

    // Opens the picker (what a tap does); nothing when disabled or outside a window.
    ScopedTask<> openPicker();

    // The scope of the field's picker: it ends with the field, or with the route the field is on.
    TaskScope& tasks() { return m_tasks; }

    bool isPressable() const override { return true; }
    void press() override { startOnce<&DatePickerField::openPicker>(*this); }

Q_SIGNALS:
    void datePicked(QDate date);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateLook();

    QLabel* m_caption;
    FieldFrame* m_frame;
    QLabel* m_value;
    QLabel* m_icon;
    QDate m_date;
    QDate m_first;
    QDate m_last;
    std::function<void(QDate)> m_onChanged;
    TaskScope m_tasks{this};
};
