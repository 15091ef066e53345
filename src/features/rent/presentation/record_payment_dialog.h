#pragma once

#include "core/models/payment_method.h"
#include "features/rent/domain/outstanding_charge_item.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "platform/ui/scoped_task.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <optional>

class AppTextField;
class DatePickerField;
class FormErrorLabel;
class SegmentedControl;
class QVBoxLayout;

// What the record payment dialog hands to its opener's submit callback.
struct RecordPaymentSubmission {
    qint64 amountMinorUnits = 0;
    PaymentMethod method = PaymentMethod::upi;
    QDateTime paidAt;
    std::optional<QString> referenceNote; // trimmed; none when blank
    // The previewed split, oldest charge first: charge reference id → paise applied to it.
    QList<QPair<QString, qint64>> allocationsByChargeId;
    // Made once for the dialog's values and sent with every try of them, so that the back end
    // books the payment once however often it is submitted; it becomes the payment's id. The
    // dialog always sets it.
    std::optional<QString> paymentKey;
};

// "Record payment": amount in rupees, payment date, method and an optional note. While the amount is
// typed it previews how the payment fills the open charges, oldest first, and what stays
// unallocated. It never calls the back end: the opener's callback records the payment and raises a
// failure to refuse it. Closes with true once a payment was recorded. A failed try can be submitted
// again: unless a field changed it carries the same payment key, so a payment that was booked
// although its answer was lost is not booked twice. A refusal because the charges changed meanwhile
// (paid from another window) reloads them through the opener's `reloadItems`, when given, and says so.
class RecordPaymentDialog : public AppDialog {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<void>(RecordPaymentSubmission)>;
    // The open charges as the back end holds them now.
    using ReloadItems = std::function<ScopedTask<QList<OutstandingChargeItem>>()>;

    RecordPaymentDialog(Submit submit, QList<OutstandingChargeItem> items, ReloadItems reloadItems = {},
                        QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`: true when a payment was recorded, none when it
    // was cancelled or dismissed.
    static Completer<bool> show(QWidget* context, Submit submit, QList<OutstandingChargeItem> items,
                                ReloadItems reloadItems = {});

    // Replaces the open charges the split is previewed over.
    void setItems(QList<OutstandingChargeItem> items);

    // The split of the typed amount over the open charges, oldest first; empty while the amount is
    // not a number above 0.
    QList<QPair<QString, qint64>> allocationPreview() const;
    // The typed amount minus the previewed split; 0 while the amount is not a number above 0.
    qint64 unallocatedRemainderMinorUnits() const;

    QDateTime paymentDate() const { return m_paidAt; }
    // The key of the values as they stand; a change of any field makes a new one.
    QString paymentKey() const { return m_paymentKey; }
    PaymentMethod method() const { return m_method; }

    AppTextField* amountField() const { return m_amount; }
    DatePickerField* dateField() const { return m_date; }
    SegmentedControl* methodControl() const { return m_methods; }
    AppTextField* noteField() const { return m_note; }
    FormErrorLabel* formError() const { return m_formError; }
    AppButton* submitButton() const { return m_submitButton; }
    QWidget* previewSection() const { return m_preview; }

    // Runs the submit, as "Record payment" does.
    ScopedTask<> submit();

    static constexpr const char* kInvalidAmountMessage = "Enter a valid amount";
    static constexpr const char* kGenericFailureMessage =
        "Something went wrong recording this payment. Please try again.";
    static constexpr const char* kChargesReloadedMessage =
        "The charges changed meanwhile and were reloaded: check the split and record the payment again.";

private:
    std::optional<qint64> typedAmountMinorUnits() const;
    void rebuildPreview();
    void setBusy(bool busy);
    void renewPaymentKey();
    void sortItems();

    Submit m_submit;
    ReloadItems m_reloadItems;
    QString m_paymentKey;
    QList<OutstandingChargeItem> m_sortedItems;
    PaymentMethod m_method = PaymentMethod::upi;
    QDateTime m_paidAt;

    FormErrorLabel* m_formError;
    AppTextField* m_amount;
    DatePickerField* m_date;
    SegmentedControl* m_methods;
    AppTextField* m_note;
    QWidget* m_preview;
    QVBoxLayout* m_previewLines;
    AppButton* m_submitButton = nullptr;
};
