#pragma once

#include "features/utilities/presentation/utility_charge_submission.h"
#include "platform/clock/clock.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"

#include <QDate>

#include <optional>

class AppTextField;
class DatePickerField;
class FormErrorLabel;
class QLabel;

// Records one utility bill of a unit in full: the billing period and either both meter readings
// with the rate and an optional additional fixed charge (metered) or a fixed charge alone (fixed),
// as the configuration's billing mode says. It previews the consumption and the total, hands the
// bill to the opener's callback, and closes with the stored bill.
class UtilityChargeFormDialog : public AppDialog {
    Q_OBJECT
public:
    // `today` places the first period of a unit without bills in today's month.
    UtilityChargeFormDialog(UtilityType utilityType, UtilityConfig config, std::optional<UtilityCharge> lastCharge,
                            UtilityChargeSubmit onSubmit, QDate today = Clock::today(), QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; gives the stored bill, or nothing when it was
    // cancelled or dismissed.
    static Completer<UtilityCharge> show(QWidget* context, UtilityType utilityType, UtilityConfig config,
                                         std::optional<UtilityCharge> lastCharge, UtilityChargeSubmit onSubmit);

    QDate periodStart() const { return m_periodStart; }
    QDate periodEnd() const { return m_periodEnd; }
    DatePickerField* periodStartField() const { return m_startField; }
    DatePickerField* periodEndField() const { return m_endField; }
    AppTextField* previousReadingField() const { return m_previous; }
    AppTextField* currentReadingField() const { return m_current; }
    AppTextField* rateField() const { return m_rate; }
    AppTextField* fixedChargeField() const { return m_fixedCharge; }
    AppButton* submitButton() const { return m_submitButton; }
    // The preview lines as shown; empty while hidden.
    QString consumptionText() const;
    QString totalText() const;
    QString saveError() const;

    // Picking dates (what the two date fields do with a pick).
    void pickPeriodStart(QDate date);
    void pickPeriodEnd(QDate date);

    static constexpr const char* kGenericFailure = "Something went wrong saving this bill. Please try again.";

private:
    bool isMetered() const;
    std::optional<qint64> previewConsumptionMilliUnits() const;
    std::optional<qint64> previewTotal() const;
    ScopedTask<> submit();
    void updatePreview();

    UtilityConfig m_config;
    UtilityChargeSubmit m_onSubmit;
    QDate m_periodStart;
    QDate m_periodEnd;

    FormErrorLabel* m_saveError;
    DatePickerField* m_startField;
    DatePickerField* m_endField;
    AppTextField* m_previous = nullptr;
    AppTextField* m_current = nullptr;
    AppTextField* m_rate = nullptr;
    AppTextField* m_fixedCharge;
    QLabel* m_consumption;
    QLabel* m_total;
    AppButton* m_submitButton;
};
