#include "features/rent/presentation/late_fee_rule_dialog.h"

#include "core/utils/number_input.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/form_error_label.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/late_fee_failure.h"

#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

#include <array>

namespace {

struct FeeTypeEntry {
    LateFeeType type;
    const char* label;
    const char* valueHint;
};

// The entries of the fee type drop-down, in their order.
constexpr std::array<FeeTypeEntry, 3> kFeeTypes = {{
    {LateFeeType::flat, "Flat amount", "Amount (₹)"},
    {LateFeeType::percentage, "Percentage of overdue rent", "Rate (%)"},
    {LateFeeType::dailyInterest, "Daily interest on overdue rent", "Rate per day (%)"},
}};

int indexOf(LateFeeType type)
{
    for (std::size_t i = 0; i < kFeeTypes.size(); ++i) {
        if (kFeeTypes[i].type == type) {
            return static_cast<int>(i);
        }
    }
    return 0;
}

constexpr int kLongestGracePeriodDays = 90;

} // namespace

LateFeeRuleDialog::LateFeeRuleDialog(std::optional<LateFeeRule> rule, Submit onSubmit, QWidget* parent)
    : AppDialog(rule ? QStringLiteral("Edit late fee rule") : QStringLiteral("Set up late fee rule"), 360, parent)
    , m_submit(std::move(onSubmit))
    , m_formError(new FormErrorLabel)
    , m_feeTypeBox(new QComboBox)
    , m_value(new AppTextField)
    , m_grace(new AppTextField)
    , m_cap(new AppTextField)
{
    setObjectName(QStringLiteral("lateFeeRuleDialog"));
    auto* notice = new QLabel(QString::fromUtf8(kNotice));
    notice->setObjectName(QStringLiteral("lateFeeNotice"));
    notice->setProperty("role", "caption");
    notice->setWordWrap(true);

    auto* feeTypeCaption = new QLabel(QStringLiteral("Fee type"));
    feeTypeCaption->setObjectName(QStringLiteral("feeTypeCaption"));
    feeTypeCaption->setProperty("role", "caption");
    m_feeTypeBox->setObjectName(QStringLiteral("feeTypeBox"));
    for (const FeeTypeEntry& entry : kFeeTypes) {
        m_feeTypeBox->addItem(QString::fromUtf8(entry.label));
    }
    auto* feeTypeBlock = new QVBoxLayout;
    feeTypeBlock->setSpacing(6);
    feeTypeBlock->addWidget(feeTypeCaption);
    feeTypeBlock->addWidget(m_feeTypeBox);

    m_value->setObjectName(QStringLiteral("feeValueField"));
    m_value->setKeyboardKind(KeyboardKind::decimal);
    m_value->setInputAction(InputAction::next);
    // The rule keeps whole hundredths of the fee or the rate; the wording follows the fee type.
    m_value->setRule(
        [this](const QString& text) { return parsePositiveHundredths(text) ? QString() : valueErrorMessage(); });
    m_grace->setObjectName(QStringLiteral("graceField"));
    m_grace->setHint(QStringLiteral("Grace period (days)"));
    m_grace->setKeyboardKind(KeyboardKind::number);
    m_grace->setInputAction(InputAction::next);
    m_grace->setRule([](const QString& text) {
        const std::optional<qint64> grace = parseWholeNumberInput(text);
        return grace && *grace >= 0 && *grace <= kLongestGracePeriodDays ? QString()
                                                                         : QString::fromUtf8(kInvalidGraceMessage);
    });
    m_cap->setObjectName(QStringLiteral("capField"));
    m_cap->setHint(QStringLiteral("Maximum fee (₹, optional)"));
    m_cap->setKeyboardKind(KeyboardKind::decimal);
    m_cap->setInputAction(InputAction::done);
    m_cap->setRule([](const QString& text) {
        return text.trimmed().isEmpty() ? QString() : positiveAmountError(text, kInvalidCapMessage);
    });

    if (rule) {
        m_feeType = rule->feeType;
        m_value->setText(decimalTextOfHundredths(rule->feeValue));
        m_grace->setText(QString::number(rule->gracePeriodDays));
        if (rule->capMinorUnits) {
            m_cap->setText(decimalTextOfHundredths(*rule->capMinorUnits));
        }
    }
    m_feeTypeBox->setCurrentIndex(indexOf(m_feeType));
    m_value->setHint(QString::fromUtf8(kFeeTypes[static_cast<std::size_t>(indexOf(m_feeType))].valueHint));
    connect(m_feeTypeBox, &QComboBox::activated, this,
            [this](int index) { setFeeType(kFeeTypes[static_cast<std::size_t>(index)].type); });

    contentLayout()->addWidget(notice);
    contentLayout()->addWidget(m_formError);
    contentLayout()->addLayout(feeTypeBlock);
    contentLayout()->addWidget(m_value);
    contentLayout()->addWidget(m_grace);
    contentLayout()->addWidget(m_cap);
    contentLayout()->addStretch(1);

    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    m_submitButton =
        addSubmitAction(rule ? QStringLiteral("Save changes") : QStringLiteral("Create rule"), [this] { submit(); });
    m_submitButton->setObjectName(QStringLiteral("saveRuleButton"));
    connect(this, &Overlay::submittingChanged, this, &LateFeeRuleDialog::setBusy);
}

Completer<LateFeeRule> LateFeeRuleDialog::show(QWidget* context, std::optional<LateFeeRule> rule, Submit submit)
{
    return showOverlayOver<LateFeeRule>(context,
                                        std::make_unique<LateFeeRuleDialog>(std::move(rule), std::move(submit)));
}

void LateFeeRuleDialog::setFeeType(LateFeeType type)
{
    m_feeType = type;
    const int index = indexOf(type);
    if (m_feeTypeBox->currentIndex() != index) {
        m_feeTypeBox->setCurrentIndex(index);
    }
    // The typed value stays; its hint and the wording of a shown error follow the
    // type.
    m_value->setHint(QString::fromUtf8(kFeeTypes[static_cast<std::size_t>(index)].valueHint));
    m_value->recheck();
}

QString LateFeeRuleDialog::valueErrorMessage() const
{
    return QString::fromUtf8(m_feeType == LateFeeType::flat ? kInvalidAmountMessage : kInvalidRateMessage);
}

void LateFeeRuleDialog::setBusy(bool busy)
{
    m_feeTypeBox->setEnabled(!busy);
    m_value->setEnabled(!busy);
    m_grace->setEnabled(!busy);
    m_cap->setEnabled(!busy);
}

ScopedTask<> LateFeeRuleDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    m_formError->setMessage({});
    if (!AppTextField::checkAll({m_value, m_grace, m_cap})) {
        co_return;
    }
    const std::optional<qint64> value = parsePositiveHundredths(m_value->text());
    const std::optional<qint64> grace = parseWholeNumberInput(m_grace->text());
    const bool capBlank = m_cap->text().trimmed().isEmpty();
    const std::optional<qint64> cap = capBlank ? std::nullopt : parsePositiveHundredths(m_cap->text());
    if (!value || !grace) {
        co_return;
    }
    LateFeeRuleTerms terms;
    terms.feeType = m_feeType;
    terms.feeValue = *value;
    terms.gracePeriodDays = static_cast<int>(*grace);
    terms.capMinorUnits = cap;

    const auto call = [submit = m_submit, terms] { return submit(terms); };
    const QString fallback = QString::fromUtf8(kSaveFailedMessage);
    co_await submitThenClose<LateFeeFailure>(*this, call, m_formError, fallback);
}
