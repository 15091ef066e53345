#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/rental_unit.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>

#include <functional>

class DatePickerField;
class FormErrorLabel;
class QLabel;

// Ends the tenancy on the move-out date (only its calendar date is stored); throws TenancyFailure
// with the sentence to show.
using TenancyEndSubmit = std::function<QCoro::Task<void>(QDateTime moveOutDate)>;

// An occupied unit's current tenancy: first its tenant and listed rent ("Current tenancy"), then,
// after "End tenancy", the move-out date to end it on ("End tenancy?"). Closes with true once the
// opener's end callback has ended the tenancy.
class TenancyDetailsDialog : public AppDialog {
    Q_OBJECT
public:
    TenancyDetailsDialog(TenancyEndSubmit onEnd, QDate startDate, RentalUnit unit, QWidget* parent = nullptr);

    // Shows the dialog over `context`; true when the tenancy was ended, nothing otherwise.
    static Completer<bool> show(QWidget* context, TenancyEndSubmit onEnd, QDate startDate, RentalUnit unit);

    bool isConfirming() const { return m_confirming; }
    QDateTime moveOutDate() const { return m_moveOutDate; }

    DatePickerField* moveOutField() const { return m_moveOutField; }
    FormErrorLabel* formError() const { return m_formError; }

    // View mode to confirm mode and back.
    void setConfirming(bool confirming);

    QCoro::Task<void> confirmEnd();

    static constexpr const char* kBeforeStartMessage = "End date cannot be before the start date.";
    static constexpr const char* kEndFailedMessage = "Something went wrong ending this tenancy. Please try again.";

private:
    void onSubmittingChanged(bool submitting);

    TenancyEndSubmit m_onEnd;
    QDate m_startDate;
    RentalUnit m_unit;
    bool m_confirming = false;
    QDateTime m_moveOutDate;

    FormErrorLabel* m_formError;
    QWidget* m_view;
    QWidget* m_confirm;
    DatePickerField* m_moveOutField;
    QList<QWidget*> m_viewActions;
    QList<QWidget*> m_confirmActions;
};
