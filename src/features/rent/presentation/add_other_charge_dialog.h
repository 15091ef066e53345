#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/other_charge.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>

class AppTextField;
class DatePickerField;
class FormErrorLabel;

// What the other charge dialog hands to its opener's submit callback.
struct NewOtherCharge {
    QString description; // trimmed, not empty
    qint64 amountMinorUnits = 0;
    // The moment the dialog opened, or local midnight of a picked day; the
    // repository keeps the calendar date.
    QDateTime chargeDate;
};

// "Add other charge": a one-off charge of a tenancy with a description, an
// amount in rupees and a charge date. The opener's callback creates the charge
// and raises a failure to refuse it; the dialog closes with the created charge.
class AddOtherChargeDialog : public AppDialog {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<OtherCharge>(NewOtherCharge)>;

    explicit AddOtherChargeDialog(Submit submit, QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`: the created charge, or none
    // when it was cancelled or dismissed.
    static Completer<OtherCharge> show(QWidget* context, Submit submit);

    QDateTime chargeDate() const { return m_chargeDate; }

    AppTextField* descriptionField() const { return m_description; }
    AppTextField* amountField() const { return m_amount; }
    DatePickerField* chargeDateField() const { return m_chargeDateField; }
    FormErrorLabel* formError() const { return m_formError; }
    AppButton* submitButton() const { return m_submitButton; }

    // Runs the submit, as "Add charge" does.
    ScopedTask<> submit();

    static constexpr const char* kMissingDescriptionMessage = "Enter a description";
    static constexpr const char* kInvalidAmountMessage = "Enter a valid amount";
    static constexpr const char* kSaveFailedMessage = "Something went wrong saving this charge. Please try again.";

private:
    void setBusy(bool busy);

    Submit m_submit;
    QDateTime m_chargeDate;
    FormErrorLabel* m_formError;
    AppTextField* m_description;
    AppTextField* m_amount;
    DatePickerField* m_chargeDateField;
    AppButton* m_submitButton = nullptr;
};
