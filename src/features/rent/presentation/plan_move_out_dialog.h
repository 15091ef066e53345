#pragma once

#include "platform/clock/clock.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"

#include <QDateTime>

class DatePickerField;

// What the plan move-out dialog closed with: save the chosen date, or clear the plan.
struct PlanMoveOutChoice {
    enum class Action { save, clear };
    Action action = Action::save;
    QDateTime date; // the chosen date (with save)
};

// "Plan move-out": a planned move-out date, starting at the moment the dialog opens (a date planned
// earlier is not shown). "Clear plan" closes with clear, "Save" with save and the date; "Cancel"
// and dismissing close without a result.
class PlanMoveOutDialog : public AppDialog {
    Q_OBJECT
public:
    explicit PlanMoveOutDialog(QDateTime now = Clock::now(), QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; none when cancelled, dismissed or outside a window.
    static Completer<PlanMoveOutChoice> show(QWidget* context);

    QDateTime date() const { return m_date; }
    DatePickerField* dateField() const { return m_field; }
    QPushButton* clearButton() const { return m_clear; }
    AppButton* saveButton() const { return m_save; }

private:
    QDateTime m_date;
    DatePickerField* m_field;
    QPushButton* m_clear;
    AppButton* m_save;
};
