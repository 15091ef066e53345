#pragma once

#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"
#include "production/entities/late_fee.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class AppTextField;
class FormErrorLabel;
class QComboBox;
class QLabel;

// What the late-fee rule dialog hands to its opener's submit callback.
struct LateFeeRuleTerms {
    LateFeeType feeType = LateFeeType::flat;
    qint64 feeValue = 0; // paise for a flat fee; hundredths of a percent for the two rates
    int gracePeriodDays = 0;
    std::optional<qint64> capMinorUnits; // none when the maximum was left blank
};

// "Set up late fee rule" / "Edit late fee rule": fee type, fee value, grace
// period and an optional maximum. The opener's callback creates or updates the
// rule and raises a failure to refuse it; the dialog closes with the stored
// rule.
class LateFeeRuleDialog : public AppDialog {
    Q_OBJECT
public:
    using Submit = std::function<QCoro::Task<LateFeeRule>(LateFeeRuleTerms)>;

    LateFeeRuleDialog(std::optional<LateFeeRule> rule, Submit submit, QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`: the stored rule, or none
    // when it was cancelled or dismissed.
    static Completer<LateFeeRule> show(QWidget* context, std::optional<LateFeeRule> rule, Submit submit);

    LateFeeType feeType() const { return m_feeType; }
    void setFeeType(LateFeeType type);

    QComboBox* feeTypeBox() const { return m_feeTypeBox; }
    AppTextField* valueField() const { return m_value; }
    AppTextField* graceField() const { return m_grace; }
    AppTextField* capField() const { return m_cap; }
    FormErrorLabel* formError() const { return m_formError; }
    AppButton* submitButton() const { return m_submitButton; }

    // Runs the submit, as the primary button does.
    ScopedTask<> submit();

    static constexpr const char* kNotice = "Only set this up if your tenancy agreement authorizes a late fee — "
                                           "Ulmora never adds one on its own.";
    static constexpr const char* kInvalidAmountMessage = "Enter a valid amount";
    static constexpr const char* kInvalidRateMessage = "Enter a valid rate";
    static constexpr const char* kInvalidGraceMessage = "Enter a grace period between 0 and 90 days";
    static constexpr const char* kInvalidCapMessage = "Enter a valid maximum amount, or leave it blank";
    static constexpr const char* kSaveFailedMessage = "Something went wrong saving this rule. Please try again.";

private:
    QString valueErrorMessage() const;
    void setBusy(bool busy);

    Submit m_submit;
    LateFeeType m_feeType = LateFeeType::flat;
    FormErrorLabel* m_formError;
    QComboBox* m_feeTypeBox;
    AppTextField* m_value;
    AppTextField* m_grace;
    AppTextField* m_cap;
    AppButton* m_submitButton = nullptr;
};
