#pragma once

#include "features/utilities/presentation/utility_config_submission.h"
#include "platform/clock/clock.h"
#include "platform/ui/app_dialog.h"
#include "platform/ui/completer.h"

#include <QDate>

#include <optional>

class AppSwitch;
class AppTextField;
class FormErrorLabel;
class QLabel;
class SegmentedControl;

// Sets up or edits how one unit is billed for one utility: metered (meter number, rate per unit,
// optional additional fixed charge) or fixed (a charge per period, optionally billed every month
// by the back end from a start date). It validates, hands the values to the opener's callback,
// and closes with the stored configuration.
class UtilityConfigFormDialog : public AppDialog {
    Q_OBJECT
public:
    // `today` is the date an automatic billing start takes when the switch is newly turned on.
    UtilityConfigFormDialog(UtilityType utilityType, std::optional<UtilityConfig> existing,
                            UtilityConfigSubmit onSubmit, QDate today = Clock::today(), QWidget* parent = nullptr);

    // Opens the dialog over the window of `context`; gives the stored configuration, or nothing
    // when it was cancelled or dismissed.
    static Completer<UtilityConfig> show(QWidget* context, UtilityType utilityType,
                                         std::optional<UtilityConfig> existing, UtilityConfigSubmit onSubmit);

    SegmentedControl* modeControl() const { return m_mode; }
    AppTextField* meterNumberField() const { return m_meterNumber; }
    AppTextField* rateField() const { return m_rate; }
    AppTextField* fixedChargeField() const { return m_fixedCharge; }
    AppSwitch* autoBillSwitch() const { return m_autoBill; }
    AppButton* submitButton() const { return m_submitButton; }
    QString saveError() const;

    static constexpr const char* kGenericFailure = "Something went wrong saving this configuration. Please try again.";

private:
    bool isEdit() const { return m_existing.has_value(); }
    bool isMetered() const;
    ScopedTask<> submit();
    void showMode();

    UtilityType m_utilityType;
    std::optional<UtilityConfig> m_existing;
    UtilityConfigSubmit m_onSubmit;
    QDate m_today;

    FormErrorLabel* m_saveError;
    SegmentedControl* m_mode;
    AppTextField* m_meterNumber;
    AppTextField* m_rate;
    AppTextField* m_fixedCharge;
    AppSwitch* m_autoBill;
    AppButton* m_submitButton;
};
