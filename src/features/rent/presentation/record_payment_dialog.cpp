#include "features/rent/presentation/record_payment_dialog.h"

#include "core/utils/money_format.h"
#include "core/utils/number_input.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/segmented_control.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/payment_allocation_failure.h"
#include "production/repositories/payment_failure.h"
#include "production/repositories/write_outcome_watch.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QUuid>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace {

// The segments of the method control, in their order. The methods only the back end creates are
// not offered.
constexpr std::array<PaymentMethod, 3> kOfferedMethods = {PaymentMethod::upi, PaymentMethod::bank, PaymentMethod::cash};

QLabel* caption(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setProperty("role", "caption");
    return label;
}

void deleteLayoutItems(QLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            delete widget;
        }
        if (QLayout* inner = item->layout()) {
            deleteLayoutItems(inner);
        }
        delete item;
    }
}

} // namespace

RecordPaymentDialog::RecordPaymentDialog(Submit onSubmit, QList<OutstandingChargeItem> items, ReloadItems reloadItems,
                                         QWidget* parent)
    : AppDialog(QStringLiteral("Record payment"), 400, parent)
    , m_submit(std::move(onSubmit))
    , m_reloadItems(std::move(reloadItems))
    , m_sortedItems(std::move(items))
    , m_paidAt(Clock::now())
    , m_formError(new FormErrorLabel)
    , m_amount(new AppTextField)
    , m_date(new DatePickerField(QStringLiteral("Payment date"), m_paidAt.date()))
    , m_methods(new SegmentedControl({QStringLiteral("UPI"), QStringLiteral("Bank"), QStringLiteral("Cash")}))
    , m_note(new AppTextField)
    , m_preview(new QWidget)
    , m_previewLines(new QVBoxLayout(m_preview))
{
    setObjectName(QStringLiteral("recordPaymentDialog"));
    sortItems();

    m_amount->setObjectName(QStringLiteral("amountField"));
    m_amount->setHint(QStringLiteral("Amount (₹)"));
    m_amount->setKeyboardKind(KeyboardKind::decimal);
    m_amount->setInputAction(InputAction::next);
    m_amount->setRule([](const QString& text) { return positiveAmountError(text, kInvalidAmountMessage); });
    m_amount->setOnChanged([this](const QString&) {
        renewPaymentKey();
        rebuildPreview();
    });

    m_date->setObjectName(QStringLiteral("paymentDateField"));
    m_date->setOnChanged([this](QDate picked) {
        m_paidAt = QDateTime(picked, QTime(0, 0));
        m_date->setDate(picked);
        renewPaymentKey();
    });

    m_methods->setObjectName(QStringLiteral("methodControl"));
    m_methods->setAccessibleName(QStringLiteral("Method"));
    m_methods->setOnChanged([this](int index) {
        m_method = kOfferedMethods.at(static_cast<std::size_t>(index));
        renewPaymentKey();
    });

    m_note->setObjectName(QStringLiteral("noteField"));
    m_note->setHint(QStringLiteral("Reference/note (optional)"));
    m_note->setInputAction(InputAction::done);
    m_note->setOnChanged([this](const QString&) { renewPaymentKey(); });

    m_preview->setObjectName(QStringLiteral("allocationPreview"));
    m_previewLines->setContentsMargins(0, 0, 0, 0);
    m_previewLines->setSpacing(8);

    auto* methodBlock = new QVBoxLayout;
    methodBlock->setSpacing(8);
    methodBlock->addWidget(caption(QStringLiteral("Method"), QStringLiteral("methodCaption")));
    methodBlock->addWidget(m_methods);

    contentLayout()->addWidget(m_formError);
    contentLayout()->addWidget(m_amount);
    contentLayout()->addWidget(m_date);
    contentLayout()->addLayout(methodBlock);
    contentLayout()->addWidget(m_note);
    contentLayout()->addWidget(m_preview);
    contentLayout()->addStretch(1);

    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    m_submitButton = addSubmitAction(QStringLiteral("Record payment"), [this] { submit(); });
    m_submitButton->setObjectName(QStringLiteral("recordPaymentButton"));

    connect(this, &Overlay::submittingChanged, this, &RecordPaymentDialog::setBusy);
    renewPaymentKey();
    rebuildPreview();
}

void RecordPaymentDialog::sortItems()
{
    std::stable_sort(m_sortedItems.begin(), m_sortedItems.end(),
                     [](const OutstandingChargeItem& a, const OutstandingChargeItem& b) {
                         return compareOutstandingItems(a, b) < 0;
                     });
}

void RecordPaymentDialog::setItems(QList<OutstandingChargeItem> items)
{
    m_sortedItems = std::move(items);
    sortItems();
    renewPaymentKey();
    rebuildPreview();
}

void RecordPaymentDialog::renewPaymentKey()
{
    m_paymentKey = QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Completer<bool> RecordPaymentDialog::show(QWidget* context, Submit submit, QList<OutstandingChargeItem> items,
                                          ReloadItems reloadItems)
{
    return showOverlayOver<bool>(
        context, std::make_unique<RecordPaymentDialog>(std::move(submit), std::move(items), std::move(reloadItems)));
}

std::optional<qint64> RecordPaymentDialog::typedAmountMinorUnits() const
{
    return parsePositiveHundredths(m_amount->text());
}

QList<QPair<QString, qint64>> RecordPaymentDialog::allocationPreview() const
{
    QList<QPair<QString, qint64>> preview;
    const std::optional<qint64> amount = typedAmountMinorUnits();
    if (!amount) {
        return preview;
    }
    qint64 remaining = *amount;
    for (const OutstandingChargeItem& item : m_sortedItems) {
        if (remaining < 1) {
            break;
        }
        if (item.outstandingMinorUnits > 0) {
            const qint64 applied = std::min(remaining, item.outstandingMinorUnits);
            preview.append({item.chargeRefId, applied});
            remaining -= applied;
        }
    }
    return preview;
}

qint64 RecordPaymentDialog::unallocatedRemainderMinorUnits() const
{
    const std::optional<qint64> amount = typedAmountMinorUnits();
    if (!amount) {
        return 0;
    }
    qint64 allocated = 0;
    for (const QPair<QString, qint64>& entry : allocationPreview()) {
        allocated += entry.second;
    }
    return *amount - allocated;
}

void RecordPaymentDialog::rebuildPreview()
{
    // Drawn afresh on each change of the amount; the last selectable payment date is today as of now.
    m_date->setLastDate(Clock::today());

    deleteLayoutItems(m_previewLines);
    const QList<QPair<QString, qint64>> preview = allocationPreview();
    m_preview->setVisible(!preview.isEmpty());
    if (preview.isEmpty()) {
        return;
    }
    m_previewLines->addWidget(caption(QStringLiteral("Will be applied to"), QStringLiteral("previewCaption")));
    int entry = 0;
    for (const OutstandingChargeItem& item : std::as_const(m_sortedItems)) {
        if (entry >= preview.size()) {
            break;
        }
        if (preview.at(entry).first != item.chargeRefId) {
            continue;
        }
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("previewLine"));
        auto* row = new QHBoxLayout(line);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(12);
        auto* label = new ElidedLabel(item.label + QStringLiteral(" · ") + formatShortDate(item.date));
        label->setObjectName(QStringLiteral("previewLineLabel"));
        auto* amount = new QLabel(formatRupeesWithPaise(preview.at(entry).second));
        amount->setObjectName(QStringLiteral("previewLineAmount"));
        row->addWidget(label, 1);
        row->addWidget(amount);
        m_previewLines->addWidget(line);
        ++entry;
    }
    const qint64 remainder = unallocatedRemainderMinorUnits();
    if (remainder > 0) {
        auto* unallocated = new QLabel(formatRupeesWithPaise(remainder) + QStringLiteral(" will remain unallocated."));
        unallocated->setObjectName(QStringLiteral("unallocatedText"));
        unallocated->setProperty("role", "caption");
        unallocated->setWordWrap(true);
        m_previewLines->addWidget(unallocated);
    }
}

void RecordPaymentDialog::setBusy(bool busy)
{
    m_amount->setEnabled(!busy);
    m_date->setEnabled(!busy);
    m_methods->setEnabled(!busy);
    m_note->setEnabled(!busy);
}

ScopedTask<> RecordPaymentDialog::submit()
{
    if (isSubmitting()) {
        co_return;
    }
    m_formError->setMessage({});
    const std::optional<qint64> amount = typedAmountMinorUnits();
    if (!m_amount->check() || !amount) {
        co_return;
    }
    RecordPaymentSubmission submission;
    submission.amountMinorUnits = *amount;
    submission.method = m_method;
    submission.paidAt = m_paidAt;
    const QString note = m_note->text().trimmed();
    if (!note.isEmpty()) {
        submission.referenceNote = note;
    }
    submission.allocationsByChargeId = allocationPreview();
    submission.paymentKey = m_paymentKey;

    const WriteOutcomeWatch outcome;
    const auto call = [submit = outcome.watch(m_submit), submission] { return submit(submission); };
    const QString fallback = QString::fromUtf8(kGenericFailureMessage);
    co_await submitThenClose<PaymentFailure, PaymentAllocationFailure>(*this, call, m_formError, fallback);
    if (!outcome.lastRefusedForChangedFigures() || !m_reloadItems)
        co_return;
    const ReloadItems reload = m_reloadItems;
    setItems(co_await reload());
    m_formError->setMessage(QString::fromUtf8(kChargesReloadedMessage));
}
