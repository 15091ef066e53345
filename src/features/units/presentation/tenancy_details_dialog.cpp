#include "features/units/presentation/tenancy_details_dialog.h"

#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/ui/show_overlay.h"
#include "platform/ui/submit_then_close.h"
#include "production/repositories/tenancy_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// A caption over its value.
QWidget* captioned(const QString& caption, const QString& value, const QString& valueName)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption);
    label->setProperty("role", "caption");
    auto* text = new QLabel(value);
    text->setObjectName(valueName);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    column->addWidget(label);
    column->addWidget(text);
    return block;
}

QLabel* paragraph(const QString& text, const QString& objectName)
{
    auto* label = new QLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    return label;
}

// One kind of money to settle: what it is on the left, the whole-rupee figure on the right.
QWidget* moneyLine(const QString& what, qint64 amountMinorUnits)
{
    auto* line = new QWidget;
    line->setObjectName(QStringLiteral("moneyToSettleLine"));
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* label = paragraph(what, QStringLiteral("moneyToSettleLabel"));
    auto* amount = new QLabel(formatRupeesOfPaise(amountMinorUnits));
    amount->setObjectName(QStringLiteral("moneyToSettleAmount"));
    QFont font = amount->font();
    font.setWeight(QFont::DemiBold);
    amount->setFont(font);
    row->addWidget(label, 1);
    row->addWidget(amount, 0, Qt::AlignTop);
    return line;
}

} // namespace

TenancyDetailsDialog::TenancyDetailsDialog(TenancyEndSubmit onEnd, Tenancy tenancy, RentalUnit unit, QWidget* parent)
    : AppDialog(QStringLiteral("Current tenancy"), 380, parent)
    , m_onEnd(std::move(onEnd))
    , m_tenancy(std::move(tenancy))
    , m_unit(std::move(unit))
    , m_moveOutDate(Clock::now())
    , m_formError(new FormErrorLabel)
    , m_view(new QWidget)
    , m_confirm(new QWidget)
    , m_settle(new QWidget)
    , m_settleLines(new QVBoxLayout)
    , m_moveOutField(new DatePickerField(QStringLiteral("Move-out date"), m_moveOutDate.date()))
{
    setObjectName(QStringLiteral("tenancyDetailsDialog"));
    contentLayout()->addWidget(m_formError);

    auto* view = new QVBoxLayout(m_view);
    view->setContentsMargins(0, 0, 0, 0);
    view->setSpacing(16);
    view->addWidget(captioned(QStringLiteral("Tenant"), m_unit.tenantFullName.value_or(QStringLiteral("Unknown")),
                              QStringLiteral("tenancyTenantName")));
    // The tenancy's own agreed rent, in whole rupees with the paise dropped as on the units page.
    view->addWidget(captioned(QStringLiteral("Agreed rent"),
                              formatWholeRupees(m_tenancy.agreedRentMinorUnits / 100) + QStringLiteral("/mo"),
                              QStringLiteral("tenancyAgreedRent")));
    contentLayout()->addWidget(m_view);

    auto* confirm = new QVBoxLayout(m_confirm);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(16);
    confirm->addWidget(paragraph(QStringLiteral("This will make ") + m_unit.label +
                                     QStringLiteral(" vacant. The tenancy's history is preserved, never deleted."),
                                 QStringLiteral("endTenancyText")));
    m_moveOutField->setObjectName(QStringLiteral("moveOutDateField"));
    // A tenancy ends on a day that has come: its rent after today could never be charged.
    m_moveOutField->setFirstDate(m_tenancy.startDate);
    m_moveOutField->setLastDate(Clock::today());
    m_moveOutField->setOnChanged([this](QDate picked) {
        m_moveOutDate = QDateTime(picked, QTime(0, 0));
        m_moveOutField->setDate(picked);
    });
    confirm->addWidget(m_moveOutField);
    contentLayout()->addWidget(m_confirm);

    auto* settle = new QVBoxLayout(m_settle);
    settle->setContentsMargins(0, 0, 0, 0);
    settle->setSpacing(12);
    m_settleLines->setContentsMargins(0, 0, 0, 0);
    m_settleLines->setSpacing(12);
    settle->addLayout(m_settleLines);
    contentLayout()->addWidget(m_settle);

    QPushButton* close = addCancelAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    AppButton* toConfirm = addAction(
        QStringLiteral("End tenancy"), [this] { setConfirming(true); }, AppButtonVariant::primary);
    toConfirm->setObjectName(QStringLiteral("endTenancyButton"));
    QPushButton* back = addTextAction(QStringLiteral("Back"), [this] { setConfirming(false); });
    back->setObjectName(QStringLiteral("backButton"));
    AppButton* end = addSubmitAction(QStringLiteral("End tenancy"), [this] { confirmEnd(); });
    end->setObjectName(QStringLiteral("confirmEndButton"));
    QPushButton* settleBack = addTextAction(QStringLiteral("Back"), [this] { setMode(Mode::confirm); });
    settleBack->setObjectName(QStringLiteral("settleBackButton"));
    AppButton* toSettlement = addAction(
        QStringLiteral("Go to move-out settlement"),
        [this] {
            closeWith(TenancyDetailsResult{TenancyDetailsResult::Choice::settle, m_moveOutDate.date()});
        },
        AppButtonVariant::primary);
    toSettlement->setObjectName(QStringLiteral("openSettlementButton"));
    m_viewActions = {close, toConfirm};
    m_confirmActions = {back, end};
    m_settleActions = {settleBack, toSettlement};

    connect(this, &Overlay::submittingChanged, this, &TenancyDetailsDialog::onSubmittingChanged);
    setMode(Mode::view);
}

Completer<TenancyDetailsResult> TenancyDetailsDialog::show(QWidget* context, TenancyEndSubmit onEnd, Tenancy tenancy,
                                                           RentalUnit unit)
{
    return showOverlayOver<TenancyDetailsResult>(
        context, std::make_unique<TenancyDetailsDialog>(std::move(onEnd), std::move(tenancy), std::move(unit)));
}

void TenancyDetailsDialog::setConfirming(bool confirming)
{
    setMode(confirming ? Mode::confirm : Mode::view);
}

void TenancyDetailsDialog::setMode(Mode mode)
{
    m_mode = mode;
    m_moveOutField->setLastDate(Clock::today());
    if (mode == Mode::view)
        setTitle(QStringLiteral("Current tenancy"));
    else if (mode == Mode::confirm)
        setTitle(QStringLiteral("End tenancy?"));
    else
        setTitle(QStringLiteral("Settle this tenancy first"));
    m_view->setVisible(mode == Mode::view);
    m_confirm->setVisible(mode == Mode::confirm);
    m_settle->setVisible(mode == Mode::settle);
    for (QWidget* action : std::as_const(m_viewActions))
        action->setVisible(mode == Mode::view);
    for (QWidget* action : std::as_const(m_confirmActions))
        action->setVisible(mode == Mode::confirm);
    for (QWidget* action : std::as_const(m_settleActions))
        action->setVisible(mode == Mode::settle);
}

void TenancyDetailsDialog::showMoneyToSettle(const MoneyToSettle& money)
{
    while (QLayoutItem* item = m_settleLines->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QDate moveOut = m_moveOutDate.date();
    m_settleLines->addWidget(paragraph(QStringLiteral("Ending it here would leave this money unsettled:"),
                                       QStringLiteral("moneyToSettleIntro")));
    if (money.depositBalanceMinorUnits > 0)
        m_settleLines->addWidget(moneyLine(QStringLiteral("Security deposit held"), money.depositBalanceMinorUnits));
    if (money.unallocatedMinorUnits > 0)
        m_settleLines->addWidget(
            moneyLine(QStringLiteral("Payments not applied to any charge"), money.unallocatedMinorUnits));
    if (money.rentPaidBeyondEndMinorUnits > 0)
        m_settleLines->addWidget(moneyLine(QStringLiteral("Rent paid for days after ") + formatShortDate(moveOut),
                                           money.rentPaidBeyondEndMinorUnits));
    m_settleLines->addWidget(paragraph(QStringLiteral("The move-out settlement books it, then ends the tenancy."),
                                       QStringLiteral("moneyToSettleOutro")));
    setMode(Mode::settle);
}

void TenancyDetailsDialog::onSubmittingChanged(bool submitting)
{
    m_moveOutField->setEnabled(!submitting);
}

ScopedTask<> TenancyDetailsDialog::confirmEnd()
{
    if (isSubmitting()) {
        co_return;
    }
    if (m_moveOutDate < QDateTime(m_tenancy.startDate, QTime(0, 0))) {
        m_formError->setMessage(QString::fromUtf8(kBeforeStartMessage));
        co_return;
    }
    if (m_moveOutDate.date() > Clock::today()) {
        m_formError->setMessage(QString::fromUtf8(kAfterTodayMessage));
        co_return;
    }
    m_formError->setMessage({});
    if (!m_onEnd) {
        co_return;
    }
    const QDateTime moveOut = m_moveOutDate;
    const TenancyEndSubmit onEnd = m_onEnd;
    const auto call = [onEnd, moveOut] { return onEnd(moveOut); };
    const QString fallback = QString::fromUtf8(kEndFailedMessage);
    co_await submitThen<TenancyFailure>(
        *this, call, m_formError, fallback, [this](std::optional<MoneyToSettle> unsettled) {
            if (unsettled) {
                // The tenancy stays open: the dialog shows what is left to settle.
                setSubmitting(false);
                showMoneyToSettle(*unsettled);
            } else {
                closeWith(TenancyDetailsResult{TenancyDetailsResult::Choice::ended, m_moveOutDate.date()});
            }
        });
}
