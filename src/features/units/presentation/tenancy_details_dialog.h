#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/money_to_settle.h"
#include "production/entities/rental_unit.h"
#include "production/entities/tenancy.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>

#include <functional>
#include <optional>

class DatePickerField;
class FormErrorLabel;
class QLabel;
class QVBoxLayout;

// Ends the tenancy on the move-out date (only its calendar date is stored) unless the back end holds
// money that a plain end would leave unsettled: then nothing is ended and the callback returns that
// money. Throws TenancyFailure with the sentence to show.
using TenancyEndSubmit = std::function<QCoro::Task<std::optional<MoneyToSettle>>(QDateTime moveOutDate)>;

// How the tenancy dialog closed: the tenancy was ended, or the user goes on to its move-out
// settlement; with the move-out date chosen.
struct TenancyDetailsResult {
    enum class Choice { ended, settle };
    Choice choice = Choice::ended;
    QDate moveOutDate;
};

// An occupied unit's current tenancy: first its tenant and agreed rent ("Current tenancy"), then,
// after "End tenancy", the move-out date to end it on ("End tenancy?"). A tenancy with money to
// settle is not ended here: the dialog lists that money and leads to the move-out settlement.
class TenancyDetailsDialog : public AppDialog {
    Q_OBJECT
public:
    enum class Mode { view, confirm, settle };

    TenancyDetailsDialog(TenancyEndSubmit onEnd, Tenancy tenancy, RentalUnit unit, QWidget* parent = nullptr);

    // Shows the dialog over `context`; nothing when it was closed otherwise.
    static Completer<TenancyDetailsResult> show(QWidget* context, TenancyEndSubmit onEnd, Tenancy tenancy,
                                                RentalUnit unit);

    Mode mode() const { return m_mode; }
    bool isConfirming() const { return m_mode == Mode::confirm; }
    QDateTime moveOutDate() const { return m_moveOutDate; }

    DatePickerField* moveOutField() const { return m_moveOutField; }
    FormErrorLabel* formError() const { return m_formError; }

    // View mode to confirm mode and back.
    void setConfirming(bool confirming);

    ScopedTask<> confirmEnd();

    static constexpr const char* kBeforeStartMessage = "End date cannot be before the start date.";
    static constexpr const char* kAfterTodayMessage = "End date cannot be after today.";
    static constexpr const char* kEndFailedMessage = "Something went wrong ending this tenancy. Please try again.";

private:
    void setMode(Mode mode);
    void showMoneyToSettle(const MoneyToSettle& money);
    void onSubmittingChanged(bool submitting);

    TenancyEndSubmit m_onEnd;
    Tenancy m_tenancy;
    RentalUnit m_unit;
    Mode m_mode = Mode::view;
    QDateTime m_moveOutDate;

    FormErrorLabel* m_formError;
    QWidget* m_view;
    QWidget* m_confirm;
    QWidget* m_settle;
    QVBoxLayout* m_settleLines;
    DatePickerField* m_moveOutField;
    QList<QWidget*> m_viewActions;
    QList<QWidget*> m_confirmActions;
    QList<QWidget*> m_settleActions;
};
