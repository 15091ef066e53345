#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/rent_charge.h"

#include <QCoro/QCoroTask>
#include <QDate>

#include <functional>

class AppTextField;
class DatePickerField;
class FormErrorLabel;

// What the rent charge dialog hands to its opener's submit callback.
struct NewRentCharge {
    qint64 amountMinorUnits = 0;
    QDate dueDate;
};

// "Add rent charge": a due date (the first of the current month to start with)
// and an amount in rupees, prefilled with the tenancy's agreed rent. The
// opener's callback creates the charge and raises a failure to refuse it; the
// dialog closes with the created charge.
class AddRentChargeDialog : public AppDialog {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<RentCharge>(NewRentCharge)>;

    AddRentChargeDialog(qint64 defaultAmountMinorUnits, Submit submit, QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`: the created charge, or none
    // when it was cancelled or dismissed.
    static Completer<RentCharge> show(QWidget* context, qint64 defaultAmountMinorUnits, Submit submit);

    QDate dueDate() const { return m_dueDate; }

    DatePickerField* dueDateField() const { return m_dueDateField; }
    AppTextField* amountField() const { return m_amount; }
    FormErrorLabel* formError() const { return m_formError; }
    AppButton* submitButton() const { return m_submitButton; }

    // Runs the submit, as "Add charge" does.
    ScopedTask<> submit();

    static constexpr const char* kInvalidAmountMessage = "Enter a valid amount";
    static constexpr const char* kSaveFailedMessage = "Something went wrong saving this charge. Please try again.";

private:
    void setBusy(bool busy);

    Submit m_submit;
    QDate m_dueDate;
    FormErrorLabel* m_formError;
    DatePickerField* m_dueDateField;
    AppTextField* m_amount;
    AppButton* m_submitButton = nullptr;
};
