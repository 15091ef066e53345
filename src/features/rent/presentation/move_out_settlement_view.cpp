#include "features/rent/presentation/move_out_settlement_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "core/widgets/text_button.h"
#include "features/rent/presentation/move_out_settlement_rows.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

// The settlement before it is booked: what is owed, the deposit and its allocation, the net
// position and "Confirm Settlement".

DatePickerField* MoveOutSettlementScreen::buildMoveOutDateField()
{
    // From the tenancy's start (once a preview has told it) to today.
    auto* dateField = new DatePickerField(
        QString(), m_moveOutDate.date(), [this](QDate date) { pickMoveOutDate(date); }, m_tenancyStart, Clock::today());
    dateField->setObjectName(QStringLiteral("moveOutDateField"));
    dateField->setAccessibleName(QStringLiteral("Move-out date"));
    return dateField;
}

QWidget* MoveOutSettlementScreen::buildContent()
{
    auto* scroll = new MaxWidthColumn(720);
    scroll->setObjectName(QStringLiteral("moveOutContent"));
    QVBoxLayout* column = scroll->columnLayout();

    // 1. The move-out date; a date the back end refused stays in the field, the refusal under it.
    column->addWidget(
        settlementText(QStringLiteral("Move-out date"), QStringLiteral("moveOutDateCaption"), AppColors::muted));
    column->addWidget(buildMoveOutDateField());
    if (!m_preview) {
        column->addWidget(
            settlementText(m_dateRefusal.value_or(QString()), QStringLiteral("moveOutDateRefusal"), AppColors::error));
        column->addStretch(1);
        return scroll;
    }
    const MoveOutFigures f = *figures();

    // 2. Final rent: this period prorated, less what payments already cover, then older rent.
    QList<QWidget*> rentRows;
    rentRows.append(
        settlementLineRow(QStringLiteral("This period (prorated to %1)").arg(formatShortDate(m_moveOutDate.date())),
                          f.proratedCurrentCycle));
    if (f.paidTowardCurrentCycle > 0)
        rentRows.append(
            settlementLineRow(QStringLiteral("Already paid toward this period"), -f.paidTowardCurrentCycle));
    for (const MoveOutChargeLine& line : std::as_const(m_lines.rent))
        rentRows.append(settlementLineRow(line.label, line.outstandingMinorUnits));
    column->addWidget(
        settlementSectionCard(QStringLiteral("finalRentCard"), QStringLiteral("Final Rent"), f.finalRent, rentRows));

    const auto rowsOf = [this](const QList<MoveOutChargeLine>& lines) {
        QList<QWidget*> rows;
        for (const MoveOutChargeLine& line : lines)
            rows.append(settlementLineRow(line.label, line.outstandingMinorUnits));
        return rows;
    };
    // 3 and 4. Utilities and late fees, only when there are some.
    if (!m_lines.utility.isEmpty())
        column->addWidget(settlementSectionCard(QStringLiteral("utilitiesCard"), QStringLiteral("Utilities"),
                                                f.utilities, rowsOf(m_lines.utility)));
    if (!m_lines.lateFee.isEmpty())
        column->addWidget(settlementSectionCard(QStringLiteral("lateFeesCard"), QStringLiteral("Late Fees"), f.lateFees,
                                                rowsOf(m_lines.lateFee)));

    // 5. Other charges, always, with "Add charge".
    auto* addCharge = new TextButton(QStringLiteral("Add charge"));
    addCharge->setObjectName(QStringLiteral("addChargeButton"));
    addCharge->setIcon(Icons::icon(QStringLiteral("add"), color(AppColors::primary)));
    connect(addCharge, &QPushButton::clicked, this,
            [this] { startOnce<&MoveOutSettlementScreen::addOtherCharge>(*this); });
    QList<QWidget*> otherRows;
    if (m_lines.other.isEmpty())
        otherRows.append(settlementText(QStringLiteral("No damage or other charges recorded."),
                                        QStringLiteral("noOtherCharges"), AppColors::muted));
    otherRows.append(rowsOf(m_lines.other));
    column->addWidget(settlementSectionCard(QStringLiteral("otherChargesCard"), QStringLiteral("Other Charges"),
                                            f.otherCharges, otherRows, addCharge));

    // 6. Final legitimate charges.
    auto* totalCard = new AppCard;
    totalCard->setObjectName(QStringLiteral("finalChargesCard"));
    auto* totalTitle = settlementText(QStringLiteral("Final Legitimate Charges"), QStringLiteral("sectionTitle"));
    setFontStyle(totalTitle, QFont::DemiBold, 1.1);
    totalCard->contentLayout()->addWidget(totalTitle);
    totalCard->contentLayout()->addWidget(settlementLineRow(QStringLiteral("Total"), f.totalCharges, true));
    column->addWidget(totalCard);

    // Money the tenant paid beyond what is owed: payments no charge took and rent paid for days
    // after the move-out. How much of it is applied or credited follows the deposit allocation.
    m_creditArea = new QWidget;
    m_creditArea->setObjectName(QStringLiteral("creditArea"));
    auto* creditLayout = new QVBoxLayout(m_creditArea);
    creditLayout->setContentsMargins(0, 0, 0, 0);
    m_creditCard = nullptr;
    column->addWidget(m_creditArea);

    // 7. The deposit.
    column->addWidget(buildDepositCard());

    // 8. The net position.
    auto* netCard = new AppCard;
    netCard->setObjectName(QStringLiteral("netPositionCard"));
    m_netLines = new QWidget;
    m_netLines->setObjectName(QStringLiteral("netLines"));
    auto* netLayout = new QVBoxLayout(m_netLines);
    netLayout->setContentsMargins(0, 0, 0, 0);
    netLayout->setSpacing(12);
    netCard->contentLayout()->addWidget(m_netLines);
    column->addWidget(netCard);

    // 9. The last settlement's refusal.
    m_settleErrorLabel = settlementText(QString(), QStringLiteral("settleError"), AppColors::error);
    column->addWidget(m_settleErrorLabel);

    // 10. Confirm.
    m_confirmButton = new AppButton(QStringLiteral("Confirm Settlement"));
    m_confirmButton->setObjectName(QStringLiteral("confirmSettlementButton"));
    auto* confirmRow = new QHBoxLayout;
    confirmRow->addStretch(1);
    confirmRow->addWidget(m_confirmButton);
    column->addLayout(confirmRow);
    column->addStretch(1);
    return scroll;
}

AppCard* MoveOutSettlementScreen::buildDepositCard()
{
    auto* card = new AppCard;
    card->setObjectName(QStringLiteral("depositCard"));
    card->contentLayout()->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title =
        settlementText(QStringLiteral("Security Deposit"), QStringLiteral("sectionTitle"), AppColors::ink, false);
    setFontStyle(title, QFont::DemiBold, 1.1);
    m_adjustButton = new TextButton(m_adjusting ? QStringLiteral("Done") : QStringLiteral("Adjust"));
    m_adjustButton->setObjectName(QStringLiteral("adjustButton"));
    connect(m_adjustButton, &QPushButton::clicked, this, [this] { setAdjusting(!m_adjusting); });
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_adjustButton);
    card->contentLayout()->addLayout(header);
    card->contentLayout()->addWidget(settlementLineRow(QStringLiteral("Balance available"), m_preview->depositBalance));

    m_allocationArea = new QWidget;
    m_allocationArea->setObjectName(QStringLiteral("allocationArea"));
    auto* area = new QVBoxLayout(m_allocationArea);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(6);
    card->contentLayout()->addWidget(m_allocationArea);
    m_summary = nullptr;
    m_editor = nullptr;
    if (m_adjusting) {
        m_editor = buildAllocationEditor();
        area->addWidget(m_editor);
    }

    m_overAllocation = settlementText(QStringLiteral("Total allocated is more than the available deposit balance."),
                                      QStringLiteral("overAllocationWarning"), AppColors::error);
    card->contentLayout()->addWidget(m_overAllocation);
    m_unreadableAllocation = settlementText(QString::fromUtf8(kUnreadableAllocationMessage),
                                            QStringLiteral("unreadableAllocationWarning"), AppColors::error);
    card->contentLayout()->addWidget(m_unreadableAllocation);
    return card;
}

QWidget* MoveOutSettlementScreen::buildAllocationSummary()
{
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("allocationSummary"));
    auto* rows = new QVBoxLayout(summary);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const MoveOutFigures f = *figures();
    if (m_allocation.currentCycle() > 0)
        rows->addWidget(
            settlementLineRow(QStringLiteral("Applied to this period's rent"), -m_allocation.currentCycle()));
    for (const MoveOutChargeLine& line : eligibleLines()) {
        const qint64 amount = m_allocation.forCharge(*line.chargeId);
        if (amount > 0)
            rows->addWidget(settlementLineRow(QStringLiteral("Applied to ") + line.label, -amount));
    }
    if (f.refund > 0)
        rows->addWidget(settlementLineRow(QStringLiteral("Refund due to tenant"), -f.refund));
    if (rows->count() == 0)
        rows->addWidget(settlementText(QStringLiteral("No deposit is available to apply."), QStringLiteral("noDeposit"),
                                       AppColors::muted));
    return summary;
}

QWidget* MoveOutSettlementScreen::buildAllocationEditor()
{
    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("allocationEditor"));
    auto* rows = new QVBoxLayout(editor);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    if (m_preview->currentCycleRemaining > 0) {
        rows->addWidget(allocationField(QString::fromLatin1(kCurrentCycleKey), QStringLiteral("This period's rent"),
                                        m_preview->currentCycleRemaining,
                                        [this](qint64 amount) { setCurrentCycleAllocation(amount); }));
    }
    for (const MoveOutChargeLine& line : eligibleLines()) {
        const QString chargeId = *line.chargeId;
        rows->addWidget(allocationField(chargeId, line.label, line.outstandingMinorUnits,
                                        [this, chargeId](qint64 amount) { setChargeAllocation(chargeId, amount); }));
    }
    m_totalAllocated = settlementText(QString(), QStringLiteral("totalAllocated"), AppColors::ink);
    rows->addWidget(m_totalAllocated);
    auto* reset = new TextButton(QStringLiteral("Reset to Recommended"));
    reset->setObjectName(QStringLiteral("resetAllocationButton"));
    connect(reset, &QPushButton::clicked, this, [this] {
        resetAllocationToRecommended();
        if (m_editor) {
            m_editor->hide();
            m_editor->deleteLater();
        }
        m_editor = buildAllocationEditor();
        m_allocationArea->layout()->addWidget(m_editor);
        refreshAllocationViews();
    });
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(reset);
    rows->addLayout(resetRow);
    return editor;
}

QWidget* MoveOutSettlementScreen::allocationField(const QString& key, const QString& label, qint64 maximumMinorUnits,
                                                  std::function<void(qint64)> setter)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("allocationRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const qint64 initial =
        key == QLatin1String(kCurrentCycleKey) ? m_allocation.currentCycle() : m_allocation.forCharge(key);
    AppTextField* field = allocationControllerFor(key, initial);
    // The label stays level with its box when an error line shows under the box.
    QLabel* caption = settlementText(QStringLiteral("%1 (max %2)").arg(label, formatRupeesOfPaise(maximumMinorUnits)),
                                     QStringLiteral("allocationLabel"), AppColors::ink);
    caption->setMinimumHeight(FieldFrame::kHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(caption, 1, Qt::AlignTop);
    field->setAccessibleLabel(label);
    field->setOnChanged([this, key, field, setter = std::move(setter)](const QString& text) {
        const std::optional<qint64> paise = allocationFieldPaise(text);
        field->setErrorText(paise ? QString() : QString::fromUtf8(kAllocationFieldError));
        m_allocation.setFieldUnreadable(key, !paise);
        if (paise)
            setter(*paise);
        else
            refreshAllocationViews();
    });
    layout->addWidget(field, 0, Qt::AlignTop);
    return row;
}

AppTextField* MoveOutSettlementScreen::allocationControllerFor(const QString& key, qint64 initialMinorUnits)
{
    auto found = m_allocationControllers.find(key);
    if (found != m_allocationControllers.end() && found->second)
        return found->second;
    auto* field = new AppTextField;
    field->setObjectName(QStringLiteral("allocationField:") + key);
    field->setKeyboardKind(KeyboardKind::number);
    field->setFixedWidth(120);
    field->setText(allocationFieldText(initialMinorUnits));
    m_allocationControllers[key] = field;
    return field;
}

void MoveOutSettlementScreen::disposeAllocationControllers()
{
    for (auto& [key, field] : m_allocationControllers) {
        if (field) {
            field->setOnChanged({});
            field->hide();
            field->deleteLater();
        }
    }
    m_allocationControllers.clear();
}

void MoveOutSettlementScreen::refreshCreditCard(const MoveOutFigures& f)
{
    if (!m_creditArea)
        return;
    if (m_creditCard) {
        m_creditCard->hide();
        m_creditCard->deleteLater();
    }
    m_creditCard = nullptr;
    const bool anyMoney = m_preview->unallocatedPaymentsMinorUnits > 0 || f.prorationCredit > 0;
    m_creditArea->setVisible(anyMoney);
    if (!anyMoney)
        return;
    QList<QWidget*> rows;
    if (f.unallocatedApplied > 0)
        rows.append(settlementLineRow(QStringLiteral("Unallocated payments applied"), -f.unallocatedApplied));
    if (f.prorationCredit > 0)
        rows.append(
            settlementLineRow(QStringLiteral("Credit: rent paid beyond the move-out date"), -f.prorationCredit));
    if (f.unallocatedLeftOver > 0)
        rows.append(
            settlementLineRow(QStringLiteral("Credit: unallocated payments left over"), -f.unallocatedLeftOver));
    if (f.credit > 0)
        rows.append(
            settlementText(QStringLiteral("%1 is issued to the tenant as a credit, refundable from Tenant Credits.")
                               .arg(formatRupeesWithPaise(f.credit)),
                           QStringLiteral("creditNote"), AppColors::muted));
    m_creditCard = settlementSectionCard(QStringLiteral("paymentsAndCreditCard"), QStringLiteral("Payments and Credit"),
                                         -(f.unallocatedApplied + f.credit), rows);
    m_creditArea->layout()->addWidget(m_creditCard);
    m_creditCard->show();
}

void MoveOutSettlementScreen::refreshAllocationViews()
{
    const std::optional<MoveOutFigures> f = figures();
    if (!f || m_settlement || !m_allocationArea)
        return;

    if (m_summary) {
        m_summary->hide();
        m_summary->deleteLater();
    }
    m_summary = buildAllocationSummary();
    static_cast<QVBoxLayout*>(m_allocationArea->layout())->insertWidget(0, m_summary);
    m_summary->setVisible(!m_adjusting);
    if (m_editor)
        m_editor->setVisible(m_adjusting);
    if (m_totalAllocated) {
        m_totalAllocated->setText(QStringLiteral("Total allocated: %1 of %2 available")
                                      .arg(formatRupeesOfPaise(f->allocated), formatRupeesOfPaise(f->depositBalance)));
    }
    if (m_overAllocation)
        m_overAllocation->setVisible(f->overAllocated);
    refreshCreditCard(*f);
    if (m_unreadableAllocation)
        m_unreadableAllocation->setVisible(m_allocation.hasUnreadableField());

    refreshNetLines(moveOutOutcome(*f));

    if (m_settleErrorLabel) {
        m_settleErrorLabel->setText(m_settleError.value_or(QString()));
        m_settleErrorLabel->setVisible(m_settleError.has_value());
    }
    if (m_confirmButton) {
        m_confirmButton->setBusy(isSubmitting());
        if (f->overAllocated || m_allocation.hasUnreadableField() || isSubmitting())
            m_confirmButton->setAction({});
        else
            m_confirmButton->setAction([this] { startOnce<&MoveOutSettlementScreen::confirmTapped>(*this); });
    }
}

void MoveOutSettlementScreen::refreshNetLines(const MoveOutOutcome& outcome)
{
    if (!m_netLines)
        return;
    while (QLayoutItem* item = m_netLines->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto addLine = [this](const QString& caption, const QString& amount, QRgb colour, const QString& note) {
        auto* line = new QWidget;
        line->setObjectName(QStringLiteral("netLine"));
        auto* rows = new QVBoxLayout(line);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(2);
        rows->addWidget(settlementText(caption, QStringLiteral("netCaption"), AppColors::muted));
        QLabel* figure = settlementText(amount, QStringLiteral("netAmount"), colour, false);
        setFontStyle(figure, QFont::Bold, 2.0);
        rows->addWidget(figure);
        if (!note.isEmpty())
            rows->addWidget(settlementText(note, QStringLiteral("netNote"), AppColors::muted));
        m_netLines->layout()->addWidget(line);
        line->show();
    };
    // Each part of the money with its own figure: what to collect, the deposit refund to pay out
    // now, and the credit, which is refunded from Tenant Credits and not paid out here.
    // The credit to the paisa, as Tenant Credits shows and refunds it.
    if (outcome.owed >= 1)
        addLine(QStringLiteral("Tenant Owes"), formatRupeesOfPaise(outcome.owed), AppColors::error, QString());
    if (outcome.refund >= 1)
        addLine(QStringLiteral("Refund To Tenant"), formatRupeesOfPaise(outcome.refund), AppColors::success, QString());
    if (outcome.credit >= 1)
        addLine(QStringLiteral("Tenant Credit"), formatRupeesWithPaise(outcome.credit), AppColors::primary,
                QStringLiteral("Refunded from Tenant Credits, not paid out here."));
    if (outcome.fullySettled())
        addLine(QStringLiteral("Fully Settled"), formatRupeesOfPaise(0), AppColors::muted, QString());
}
