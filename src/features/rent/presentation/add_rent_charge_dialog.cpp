#include "features/rent/presentation/add_rent_charge_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/rent_charge_failure.h"

#include <QVBoxLayout>

namespace {
QDate firstOfCurrentMonth()
{
    const QDate today = Clock::today();
    return {today.year(), today.month(), 1};
}
} // namespace

AddRentChargeDialog::AddRentChargeDialog(qint64 defaultAmountMinorUnits, Submit onSubmit, QWidget* parent)
    : AppDialog(QStringLiteral("Add rent charge"), 360, parent)
    , m_submit(std::move(onSubmit))
    , m_dueDate(firstOfCurrentMonth())
    , m_formError(new FormErrorLabel)
    , m_dueDateField(new DatePickerField(QStringLiteral("Due date"), m_dueDate))
    , m_amount(new AppTextField)
{
    setObjectName(QStringLiteral("addRentChargeDialog"));
    m_dueDateField->setObjectName(QStringLiteral("dueDateField"));
    m_dueDateField->setOnChanged([this](QDate picked) {
        m_dueDate = picked;
        m_dueDateField->setDate(picked);
    });

    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setHint(QStringLiteral("Amount (₹)"));
    m_amount->setKeyboardKind(KeyboardKind::decimal);
    m_amount->setInputAction(InputAction::done);
    m_amount->setRule([](const QString& text) { return positiveAmountError(text, kInvalidAmountMessage); });
    m_amount->setText(decimalTextOfHundredths(defaultAmountMinorUnits));

    contentLayout()->addWidget(m_formError);
    contentLayout()->addWidget(m_dueDateField);
    contentLayout()->addWidget(m_amount);
    contentLayout()->addStretch(1);

    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    m_submitButton = addSubmitAction(QStringLiteral("Add charge"), [this] { submit(); });
    m_submitButton->setObjectName(QStringLiteral("addChargeButton"));
    connect(this, &Overlay::submittingChanged, this, &AddRentChargeDialog::setBusy);
}

Completer<RentCharge> AddRentChargeDialog::show(QWidget* context, qint64 defaultAmountMinorUnits, Submit submit)
{
    return showOverlayOver<RentCharge>(
        context, std::make_unique<AddRentChargeDialog>(defaultAmountMinorUnits, std::move(submit)));
}

void AddRentChargeDialog::setBusy(bool busy)
{
    m_dueDateField->setEnabled(!busy);
    m_amount->setEnabled(!busy);
}

ScopedTask<> AddRentChargeDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    const std::optional<qint64> amount = parsePositiveHundredths(m_amount->text());
    m_formError->setMessage({});
    if (!m_amount->check() || !amount) {
        co_return;
    }
    NewRentCharge charge;
    charge.amountMinorUnits = *amount;
    charge.dueDate = m_dueDate;

    const auto call = [submit = m_submit, charge] { return submit(charge); };
    const QString fallback = QString::fromUtf8(kSaveFailedMessage);
    co_await submitThenClose<RentChargeFailure>(*this, call, m_formError, fallback);
}
