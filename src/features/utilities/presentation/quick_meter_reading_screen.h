#pragma once

#include "features/utilities/presentation/utility_charge_submission.h"
#include "platform/ui/page.h"
#include "production/entities/rental_unit.h"
#include "production/entities/utility.h"

#include <QDate>

#include <optional>

class AppBar;
class AppButton;
class AppTextField;
class FormErrorLabel;
class QLabel;
class QPushButton;

// Bills the next period of a metered utility from one typed number, the new meter reading: the
// previous reading is the latest bill's current reading, the rate and any additional fixed charge
// are the configuration's defaults, and the period is the month after the latest bill. Closes with
// the stored bill, or with nothing when it is left; it cannot be left while it saves. A meter without
// a default rate cannot be billed here: Save says so and opens the full bill form with the reading.
class QuickMeterReadingScreen : public Page {
    Q_OBJECT
public:
    QuickMeterReadingScreen(RentalUnit unit, UtilityType utilityType, UtilityConfig config, UtilityCharge lastCharge,
                            UtilityChargeSubmit onSubmit, QWidget* parent = nullptr);

    QDate periodStart() const { return m_periodStart; }
    QDate periodEnd() const { return m_periodEnd; }
    AppBar* appBar() const { return m_bar; }
    AppTextField* readingField() const { return m_reading; }
    AppButton* saveButton() const { return m_save; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString previousReadingText() const;
    QString consumptionText() const;
    QString rateText() const;
    // Empty when the configuration has no default fixed charge.
    QString fixedChargeText() const;
    QString amountText() const;
    QString saveError() const;
    bool isSaving() const { return isSubmitting(); }

    // Save, or Enter in the reading field.
    ScopedTask<> submit();

    static constexpr const char* kGenericFailure = "Something went wrong saving this bill. Please try again.";
    static constexpr const char* kNoRateMessage =
        "No rate per unit is set for this meter. Use the advanced form to record this bill.";

private:
    qint64 previousReadingMilliUnits() const;
    std::optional<qint64> currentReadingMilliUnits() const;
    std::optional<qint64> consumptionMilliUnits() const;
    std::optional<qint64> previewTotal() const;
    // The full bill form, for a meter without a default rate; closes the page with what it saved.
    ScopedTask<> recordInFullForm();
    void updatePreview();
    void showSaving(bool saving);

    RentalUnit m_unit;
    UtilityType m_utilityType;
    UtilityConfig m_config;
    UtilityCharge m_lastCharge;
    UtilityChargeSubmit m_onSubmit;
    QDate m_periodStart;
    QDate m_periodEnd;

    AppBar* m_bar;
    FormErrorLabel* m_saveError;
    QLabel* m_previous;
    AppTextField* m_reading;
    QLabel* m_consumption;
    QLabel* m_rate;
    QLabel* m_fixedCharge = nullptr;
    QLabel* m_amount;
    AppButton* m_save;
    QPushButton* m_cancel;
};
