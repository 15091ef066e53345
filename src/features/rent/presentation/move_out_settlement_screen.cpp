#include "features/rent/presentation/move_out_settlement_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/paise_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/icons.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_text.h"
#include "core/widgets/text_button.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/export/report_exporter.h"
#include "features/reports/generation/pdf_report_generator.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/pushed_page_frame.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "production/repositories/tenancy_settlement_failure.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* textLabel(const QString& text, const QString& objectName, QRgb rgba = AppColors::ink, bool wrap = true)
{
    QLabel* label = pageLabel(text, objectName, rgba);
    label->setWordWrap(wrap);
    return label;
}

void setWeight(QWidget* widget, QFont::Weight weight, qreal scale = 1.0)
{
    QFont font = widget->font();
    font.setWeight(weight);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    widget->setFont(font);
}

// "Add charge" opens the other charge dialog over the page; the page's callback stores the charge.
QCoro::Task<std::optional<OtherCharge>> openAddOtherChargeDialog(Page& opener,
                                                                 MoveOutSettlementScreen::OtherChargeSubmit submit)
{
    AddOtherChargeDialog::Submit store = [submit](NewOtherCharge charge) {
        return submit(charge.amountMinorUnits, charge.chargeDate.date(), charge.description);
    };
    co_return co_await AddOtherChargeDialog::show(&opener, std::move(store));
}

// Stores the charge; it keeps the repository until the answer has come back.
QCoro::Task<OtherCharge> createOtherChargeWith(std::shared_ptr<SupabaseOtherChargeRepository> otherCharges,
                                               QString workspaceId, QString tenancyId, qint64 amountMinorUnits,
                                               QDate chargeDate, QString description)
{
    co_return co_await otherCharges->createOtherCharge(workspaceId, tenancyId, std::move(description),
                                                       amountMinorUnits, chargeDate);
}

} // namespace

MoveOutSettlementScreen::MoveOutSettlementScreen(QString workspaceId, Tenant tenant, QWidget* parent)
    : Page(parent)
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_moveOutDate(QDateTime::currentDateTime())
    , m_addOtherChargeOpener(&openAddOtherChargeDialog)
{
    setObjectName(QStringLiteral("moveOutSettlementScreen"));
    m_body = buildPushedPageFrame(*this, QStringLiteral("Move Out"));
    m_body->setRetryAction([this] { load(); });
    load();
}

MoveOutSettlementScreen::~MoveOutSettlementScreen()
{
    disposeAllocationControllers();
}

std::optional<MoveOutFigures> MoveOutSettlementScreen::figures() const
{
    if (!m_preview)
        return std::nullopt;
    return computeMoveOutFigures(*m_preview, m_lines, m_allocation.total());
}

void MoveOutSettlementScreen::pickMoveOutDate(QDate date)
{
    if (!date.isValid())
        return;
    m_moveOutDate = QDateTime(date, QTime(0, 0));
    load();
}

ScopedTask<> MoveOutSettlementScreen::load()
{
    const int generation = ++m_loadGeneration;
    // A later load (another move-out date, a reload after a refused settlement) replaces this one.
    const auto current = [this, generation] { return m_loadGeneration == generation; };

    m_status = LoadStatus::loading;
    m_loadError.reset();
    render();

    const std::optional<QString> tenancyId = m_tenant.activeTenancyId;
    const std::optional<QString> unitId = m_tenant.unitId;
    const auto settlements = m_settlements.shared();
    const auto rentCharges = m_rentCharges.shared();
    const auto allocations = m_allocations.shared();
    const auto utilityCharges = m_utilityCharges.shared();
    const auto lateFees = m_lateFees.shared();
    const auto otherCharges = m_otherCharges.shared();
    if (!tenancyId || !unitId || !settlements || !rentCharges || !allocations || !utilityCharges || !lateFees ||
        !otherCharges) {
        m_status = LoadStatus::error;
        m_loadError = QString::fromUtf8(kSignInMessage);
        render();
        co_return;
    }

    const QString workspaceId = m_workspaceId;
    std::optional<QString> failure;
    try {
        const SettlementPreview preview =
            co_await settlements->previewSettlement(workspaceId, *tenancyId, m_moveOutDate.date());
        if (!current())
            co_return;

        MoveOutChargeSources sources;
        sources.tenancyId = *tenancyId;
        sources.currentCycleDueDate = preview.currentCycleDueDate;
        sources.moveOutDate = m_moveOutDate.date();

        sources.rentCharges = co_await rentCharges->getRentCharges(workspaceId, *tenancyId);
        if (!current())
            co_return;
        QStringList rentIds;
        for (const RentCharge& charge : std::as_const(sources.rentCharges))
            rentIds.append(charge.id);
        sources.rentAllocations = co_await allocations->getAllocationsForRentCharges(workspaceId, rentIds);
        if (!current())
            co_return;

        sources.utilityCharges = co_await utilityCharges->getCharges(workspaceId, *unitId);
        if (!current())
            co_return;
        QStringList utilityIds;
        for (const UtilityCharge& bill : tenancyUtilityBills(sources.utilityCharges, *tenancyId))
            utilityIds.append(*bill.chargeId);
        sources.utilityAllocations = co_await allocations->getAllocationsForCharges(workspaceId, utilityIds);
        if (!current())
            co_return;

        sources.lateFees = co_await lateFees->getCharges(workspaceId, *tenancyId);
        if (!current())
            co_return;
        QStringList lateFeeIds;
        for (const LateFeeCharge& fee : unadjustedLateFees(sources.lateFees))
            lateFeeIds.append(fee.chargeId);
        sources.lateFeeAllocations = co_await allocations->getAllocationsForCharges(workspaceId, lateFeeIds);
        if (!current())
            co_return;

        sources.otherCharges = co_await otherCharges->getCharges(workspaceId, *tenancyId);
        if (!current())
            co_return;
        QStringList otherIds;
        for (const OtherCharge& charge : std::as_const(sources.otherCharges))
            otherIds.append(charge.chargeId);
        sources.otherAllocations = co_await allocations->getAllocationsForCharges(workspaceId, otherIds);
        if (!current())
            co_return;

        m_preview = preview;
        m_lines = buildMoveOutChargeLines(sources);
        m_status = LoadStatus::loaded;
        m_adjusting = false;
        resetAllocationToRecommended();
        render();
        co_return;
    } catch (const TenancySettlementFailure& error) {
        failure = error.message();
    } catch (...) {
        failure = QString::fromUtf8(kLoadFailedMessage);
    }
    if (!current())
        co_return;
    m_status = LoadStatus::error;
    m_loadError = failure;
    render();
}

void MoveOutSettlementScreen::render()
{
    if (m_settlement) {
        m_body->setContent(buildSuccess(*m_settlement));
        m_body->showContent();
        return;
    }
    showLoadStatus(*m_body, m_status, m_loadError, [this] { return buildContent(); });
    if (m_status == LoadStatus::loaded)
        refreshAllocationViews();
}

QWidget* MoveOutSettlementScreen::lineRow(const QString& label, qint64 amountMinorUnits, bool bold)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("lineRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* name = textLabel(label, QStringLiteral("lineLabel"), bold ? AppColors::ink : AppColors::muted);
    auto* amount = textLabel(formatSignedInrOfPaise(amountMinorUnits), QStringLiteral("lineAmount"), AppColors::ink, false);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (bold) {
        setWeight(name, QFont::Bold);
        setWeight(amount, QFont::Bold);
    }
    layout->addWidget(name, 1);
    layout->addWidget(amount, 0);
    return row;
}

AppCard* MoveOutSettlementScreen::sectionCard(const QString& objectName, const QString& title,
                                              qint64 totalMinorUnits, const QList<QWidget*>& rows,
                                              QWidget* trailing)
{
    auto* card = new AppCard;
    card->setObjectName(objectName);
    auto* header = new QHBoxLayout;
    auto* titleLabel = textLabel(title, QStringLiteral("sectionTitle"), AppColors::ink, false);
    setWeight(titleLabel, QFont::DemiBold, 1.1);
    auto* total = textLabel(formatInrOfPaise(totalMinorUnits), QStringLiteral("sectionTotal"), AppColors::ink, false);
    setWeight(total, QFont::DemiBold, 1.1);
    header->addWidget(titleLabel);
    header->addStretch(1);
    header->addWidget(total);
    if (trailing)
        header->addWidget(trailing);
    card->contentLayout()->setSpacing(6);
    card->contentLayout()->addLayout(header);
    for (QWidget* row : rows)
        card->contentLayout()->addWidget(row);
    return card;
}

QWidget* MoveOutSettlementScreen::buildContent()
{
    auto* scroll = new MaxWidthColumn(720);
    scroll->setObjectName(QStringLiteral("moveOutContent"));
    QVBoxLayout* column = scroll->columnLayout();
    const MoveOutFigures f = *figures();

    // 1. The move-out date.
    column->addWidget(textLabel(QStringLiteral("Move-out date"), QStringLiteral("moveOutDateCaption"),
                                AppColors::muted));
    auto* dateField = new DatePickerField(QString(), m_moveOutDate.date(), [this](QDate date) { pickMoveOutDate(date); },
                                          QDate(), QDate::currentDate());
    dateField->setObjectName(QStringLiteral("moveOutDateField"));
    dateField->setAccessibleName(QStringLiteral("Move-out date"));
    column->addWidget(dateField);

    // 2. Final rent: this period prorated, less what payments already cover, then older rent.
    QList<QWidget*> rentRows;
    rentRows.append(lineRow(QStringLiteral("This period (prorated to %1)").arg(formatShortDate(m_moveOutDate.date())),
                            f.proratedCurrentCycle));
    if (f.paidTowardCurrentCycle > 0)
        rentRows.append(lineRow(QStringLiteral("Already paid toward this period"), -f.paidTowardCurrentCycle));
    for (const MoveOutChargeLine& line : std::as_const(m_lines.rent))
        rentRows.append(lineRow(line.label, line.outstandingMinorUnits));
    column->addWidget(sectionCard(QStringLiteral("finalRentCard"), QStringLiteral("Final Rent"), f.finalRent, rentRows));

    const auto rowsOf = [this](const QList<MoveOutChargeLine>& lines) {
        QList<QWidget*> rows;
        for (const MoveOutChargeLine& line : lines)
            rows.append(lineRow(line.label, line.outstandingMinorUnits));
        return rows;
    };
    // 3 and 4. Utilities and late fees, only when there are some.
    if (!m_lines.utility.isEmpty())
        column->addWidget(sectionCard(QStringLiteral("utilitiesCard"), QStringLiteral("Utilities"), f.utilities,
                                      rowsOf(m_lines.utility)));
    if (!m_lines.lateFee.isEmpty())
        column->addWidget(sectionCard(QStringLiteral("lateFeesCard"), QStringLiteral("Late Fees"), f.lateFees,
                                      rowsOf(m_lines.lateFee)));

    // 5. Other charges, always, with "Add charge".
    auto* addCharge = new TextButton(QStringLiteral("Add charge"));
    addCharge->setObjectName(QStringLiteral("addChargeButton"));
    addCharge->setIcon(Icons::icon(QStringLiteral("add"), color(AppColors::primary)));
    connect(addCharge, &QPushButton::clicked, this, [this] { startOnce<&MoveOutSettlementScreen::addOtherCharge>(*this); });
    QList<QWidget*> otherRows;
    if (m_lines.other.isEmpty())
        otherRows.append(textLabel(QStringLiteral("No damage or other charges recorded."),
                                   QStringLiteral("noOtherCharges"), AppColors::muted));
    otherRows.append(rowsOf(m_lines.other));
    column->addWidget(sectionCard(QStringLiteral("otherChargesCard"), QStringLiteral("Other Charges"), f.otherCharges,
                                  otherRows, addCharge));

    // 6. Final legitimate charges.
    auto* totalCard = new AppCard;
    totalCard->setObjectName(QStringLiteral("finalChargesCard"));
    auto* totalTitle = textLabel(QStringLiteral("Final Legitimate Charges"), QStringLiteral("sectionTitle"));
    setWeight(totalTitle, QFont::DemiBold, 1.1);
    totalCard->contentLayout()->addWidget(totalTitle);
    totalCard->contentLayout()->addWidget(lineRow(QStringLiteral("Total"), f.totalCharges, true));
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
    m_netCaption = textLabel(QString(), QStringLiteral("netCaption"), AppColors::muted);
    m_netAmount = textLabel(QString(), QStringLiteral("netAmount"), AppColors::ink, false);
    setWeight(m_netAmount, QFont::Bold, 2.0);
    netCard->contentLayout()->addWidget(m_netCaption);
    netCard->contentLayout()->addWidget(m_netAmount);
    column->addWidget(netCard);

    // 9. The last settlement's refusal.
    m_settleErrorLabel = textLabel(QString(), QStringLiteral("settleError"), AppColors::error);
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
    auto* title = textLabel(QStringLiteral("Security Deposit"), QStringLiteral("sectionTitle"), AppColors::ink, false);
    setWeight(title, QFont::DemiBold, 1.1);
    m_adjustButton = new TextButton(m_adjusting ? QStringLiteral("Done") : QStringLiteral("Adjust"));
    m_adjustButton->setObjectName(QStringLiteral("adjustButton"));
    connect(m_adjustButton, &QPushButton::clicked, this, [this] { setAdjusting(!m_adjusting); });
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_adjustButton);
    card->contentLayout()->addLayout(header);
    card->contentLayout()->addWidget(lineRow(QStringLiteral("Balance available"), m_preview->depositBalance));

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

    m_overAllocation = textLabel(QStringLiteral("Total allocated is more than the available deposit balance."),
                                 QStringLiteral("overAllocationWarning"), AppColors::error);
    card->contentLayout()->addWidget(m_overAllocation);
    m_unreadableAllocation = textLabel(QString::fromUtf8(kUnreadableAllocationMessage),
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
        rows->addWidget(lineRow(QStringLiteral("Applied to this period's rent"), -m_allocation.currentCycle()));
    for (const MoveOutChargeLine& line : eligibleLines()) {
        const qint64 amount = m_allocation.forCharge(*line.chargeId);
        if (amount > 0)
            rows->addWidget(lineRow(QStringLiteral("Applied to ") + line.label, -amount));
    }
    if (f.refund > 0)
        rows->addWidget(lineRow(QStringLiteral("Refund due to tenant"), -f.refund));
    if (rows->count() == 0)
        rows->addWidget(textLabel(QStringLiteral("No deposit is available to apply."), QStringLiteral("noDeposit"),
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
    m_totalAllocated = textLabel(QString(), QStringLiteral("totalAllocated"), AppColors::ink);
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

QWidget* MoveOutSettlementScreen::allocationField(const QString& key, const QString& label,
                                                  qint64 maximumMinorUnits, std::function<void(qint64)> setter)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("allocationRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    const qint64 initial = key == QLatin1String(kCurrentCycleKey) ? m_allocation.currentCycle()
                                                                  : m_allocation.forCharge(key);
    AppTextField* field = allocationControllerFor(key, initial);
    // The label stays level with its box when an error line shows under the box.
    QLabel* caption = textLabel(QStringLiteral("%1 (max %2)").arg(label, formatInrOfPaise(maximumMinorUnits)),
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

void MoveOutSettlementScreen::setAdjusting(bool adjusting)
{
    m_adjusting = adjusting;
    if (m_adjustButton)
        m_adjustButton->setText(adjusting ? QStringLiteral("Done") : QStringLiteral("Adjust"));
    if (adjusting && !m_editor && m_allocationArea) {
        m_editor = buildAllocationEditor();
        m_allocationArea->layout()->addWidget(m_editor);
    }
    refreshAllocationViews();
}

void MoveOutSettlementScreen::setCurrentCycleAllocation(qint64 amountMinorUnits)
{
    m_allocation.setCurrentCycle(amountMinorUnits);
    refreshAllocationViews();
}

void MoveOutSettlementScreen::setChargeAllocation(const QString& chargeId, qint64 amountMinorUnits)
{
    m_allocation.setCharge(chargeId, amountMinorUnits);
    refreshAllocationViews();
}

void MoveOutSettlementScreen::resetAllocationToRecommended()
{
    disposeAllocationControllers();
    m_allocation = MoveOutDepositAllocation::recommended(m_preview, m_lines);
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
        rows.append(lineRow(QStringLiteral("Unallocated payments applied"), -f.unallocatedApplied));
    if (f.prorationCredit > 0)
        rows.append(lineRow(QStringLiteral("Credit: rent paid beyond the move-out date"), -f.prorationCredit));
    if (f.unallocatedLeftOver > 0)
        rows.append(lineRow(QStringLiteral("Credit: unallocated payments left over"), -f.unallocatedLeftOver));
    if (f.credit > 0)
        rows.append(textLabel(QStringLiteral("%1 is issued to the tenant as a credit, refundable from Tenant Credits.")
                                  .arg(formatInrOfPaise(f.credit)),
                              QStringLiteral("creditNote"), AppColors::muted));
    m_creditCard = sectionCard(QStringLiteral("paymentsAndCreditCard"), QStringLiteral("Payments and Credit"),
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
                                      .arg(formatInrOfPaise(f->allocated), formatInrOfPaise(f->depositBalance)));
    }
    if (m_overAllocation)
        m_overAllocation->setVisible(f->overAllocated);
    refreshCreditCard(*f);
    if (m_unreadableAllocation)
        m_unreadableAllocation->setVisible(m_allocation.hasUnreadableField());

    if (m_netCaption && m_netAmount) {
        if (f->net >= 1) {
            m_netCaption->setText(QStringLiteral("Tenant Owes"));
            setTextColor(m_netAmount, AppColors::error);
        } else if (f->net < 0) {
            m_netCaption->setText(QStringLiteral("Refund To Tenant"));
            setTextColor(m_netAmount, AppColors::success);
        } else {
            m_netCaption->setText(QStringLiteral("Fully Settled"));
            setTextColor(m_netAmount, AppColors::muted);
        }
        m_netAmount->setText(formatInrOfPaise(f->net < 0 ? -f->net : f->net));
    }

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

ScopedTask<> MoveOutSettlementScreen::addOtherCharge()
{
    const std::shared_ptr<SupabaseOtherChargeRepository> otherCharges = m_otherCharges.shared();
    if (!otherCharges || !m_tenant.activeTenancyId)
        co_return;
    const AddOtherChargeOpener opener = m_addOtherChargeOpener;
    if (!opener)
        co_return;
    OtherChargeSubmit submit = [otherCharges, workspaceId = m_workspaceId, tenancyId = *m_tenant.activeTenancyId](
                                   qint64 amountMinorUnits, QDate chargeDate, QString description) {
        return createOtherChargeWith(otherCharges, workspaceId, tenancyId, amountMinorUnits, chargeDate,
                                     std::move(description));
    };
    const std::optional<OtherCharge> charge = co_await opener(*this, std::move(submit));
    if (!charge)
        co_return;
    co_await load();
}

ScopedTask<> MoveOutSettlementScreen::confirmTapped()
{
    Navigator* nav = navigator();
    if (!nav)
        co_return;
    auto dialog = std::make_unique<ConfirmDialog>(
        QStringLiteral("Confirm this settlement?"),
        QStringLiteral("This ends the tenancy and records a final settlement using the numbers shown above. "
                       "This cannot be undone."),
        QStringLiteral("Cancel"), QStringLiteral("Confirm Settlement"));
    dialog->setObjectName(QStringLiteral("confirmSettlementDialog"));
    const std::optional<bool> confirmed = co_await nav->showDialog<bool>(std::move(dialog));
    if (!confirmed || !*confirmed)
        co_return;
    co_await confirm();
}

ScopedTask<> MoveOutSettlementScreen::confirm()
{
    const std::shared_ptr<SupabaseTenancySettlementRepository> settlements = m_settlements.shared();
    if (isSubmitting() || m_allocation.hasUnreadableField() || !m_tenant.activeTenancyId || !settlements)
        co_return;
    // While the settlement is booked the page cannot be left, so its answer reaches the page.
    setSubmitting(true);
    m_settleError.reset();
    refreshAllocationViews();

    bool reload = false;
    try {
        const TenancySettlement settlement = co_await settlements->settleMoveOut(
            m_workspaceId, *m_tenant.activeTenancyId, m_moveOutDate.date(), m_allocation.lines());
        m_settlement = settlement;
        setSubmitting(false);
        render();
        co_return;
    } catch (const TenancySettlementFailure& failure) {
        m_settleError = failure.message();
        reload = true;
    } catch (...) {
        m_settleError = QString::fromUtf8(kSettleFailedMessage);
    }
    if (reload)
        co_await load();
    setSubmitting(false);
    refreshAllocationViews();
}

QWidget* MoveOutSettlementScreen::buildSuccess(const TenancySettlement& settlement)
{
    m_allocationArea = nullptr;
    m_creditArea = nullptr;
    auto* scroll = new MaxWidthColumn(720);
    scroll->setObjectName(QStringLiteral("settlementResult"));
    auto* card = new AppCard(nullptr, 24);
    card->setObjectName(QStringLiteral("settlementResultCard"));
    QVBoxLayout* rows = card->contentLayout();
    rows->setSpacing(8);

    auto* heading = new QHBoxLayout;
    auto* check = new QLabel;
    check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), color(AppColors::success), 32, devicePixelRatioF()));
    auto* title = textLabel(QStringLiteral("Tenancy settled"), QStringLiteral("resultHeading"), AppColors::ink, false);
    setWeight(title, QFont::Bold, 1.3);
    heading->addWidget(check);
    heading->addWidget(title, 1);
    rows->addLayout(heading);

    rows->addWidget(lineRow(QStringLiteral("Rent"), settlement.finalRentMinorUnits));
    rows->addWidget(lineRow(QStringLiteral("Utilities"), settlement.finalUtilityMinorUnits));
    rows->addWidget(lineRow(QStringLiteral("Late Fees"), settlement.finalLateFeeMinorUnits));
    rows->addWidget(lineRow(QStringLiteral("Other Charges"), settlement.finalOtherMinorUnits));
    if (settlement.unallocatedAppliedMinorUnits > 0)
        rows->addWidget(lineRow(QStringLiteral("Unallocated Payments Applied"), -settlement.unallocatedAppliedMinorUnits));
    rows->addWidget(lineRow(QStringLiteral("Deposit Applied"), -settlement.depositAppliedMinorUnits));
    if (settlement.depositRefundedMinorUnits > 0)
        rows->addWidget(lineRow(QStringLiteral("Deposit Refunded"), -settlement.depositRefundedMinorUnits));
    if (settlement.tenantCreditIssuedMinorUnits > 0)
        rows->addWidget(lineRow(QStringLiteral("Tenant Credit Issued"), -settlement.tenantCreditIssuedMinorUnits));
    rows->addWidget(dividerLine());

    const qint64 net = settlement.netPositionMinorUnits;
    QString netText;
    if (net > 0)
        netText = QStringLiteral("Tenant owes ") + formatInrOfPaise(net);
    else if (net < 0)
        netText = QStringLiteral("Refund %1 to tenant").arg(formatInrOfPaise(-net));
    else
        netText = QStringLiteral("Fully settled — nothing owed either way");
    auto* netLine = textLabel(netText, QStringLiteral("resultNet"), AppColors::ink);
    setWeight(netLine, QFont::DemiBold, 1.1);
    rows->addWidget(netLine);

    m_downloadErrorLabel = textLabel(QString(), QStringLiteral("downloadError"), AppColors::error);
    rows->addWidget(m_downloadErrorLabel);

    m_downloadButton = new AppButton(QStringLiteral("Download Statement"), AppButtonVariant::secondary);
    m_downloadButton->setObjectName(QStringLiteral("downloadStatementButton"));
    auto* done = new AppButton(QStringLiteral("Done"));
    done->setObjectName(QStringLiteral("doneButton"));
    done->setAction([this] { closeWith(true); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(done);
    rows->addLayout(buttons);

    scroll->columnLayout()->addWidget(card);
    scroll->columnLayout()->addStretch(1);
    refreshDownloadViews();
    return scroll;
}

void MoveOutSettlementScreen::refreshDownloadViews()
{
    if (m_downloadErrorLabel) {
        m_downloadErrorLabel->setText(m_downloadError.value_or(QString()));
        m_downloadErrorLabel->setVisible(m_downloadError.has_value());
    }
    if (m_downloadButton && m_settlement) {
        m_downloadButton->setBusy(m_downloading);
        if (m_downloading) {
            m_downloadButton->setAction({});
        } else {
            const TenancySettlement settlement = *m_settlement;
            m_downloadButton->setAction([this, settlement] { downloadStatement(settlement); });
        }
    }
}

ScopedTask<> MoveOutSettlementScreen::downloadStatement(TenancySettlement settlement)
{
    const std::shared_ptr<SupabaseTenancySettlementRepository> settlements = m_settlements.shared();
    if (m_downloading || !settlements)
        co_return;
    m_downloading = true;
    m_downloadError.reset();
    refreshDownloadViews();

    std::optional<QString> failure;
    try {
        const QList<SettlementStatementLine> lines = co_await settlements->getStatementLines(m_workspaceId, settlement.id);
        QStringList place;
        if (m_tenant.propertyName)
            place.append(*m_tenant.propertyName);
        if (m_tenant.unitLabel)
            place.append(*m_tenant.unitLabel);
        const ReportDataset statement = ReportDatasetBuilder::settlementStatement(
            QDateTime::currentDateTime(), lines, settlement.moveOutDate, place.join(QStringLiteral(" · ")),
            settlement.settledAt, m_tenant.fullName);
        // The document's title names the tenant, so that a viewer tells one statement from another.
        const QString documentTitle = statement.title() + QStringLiteral(" — ") + m_tenant.fullName;
        const QByteArray pdf = co_await generatePdfReport(statement, documentTitle);
        // A named request: GCC destroys a temporary argument of an awaited coroutine call twice.
        ReportExportRequest request{.bytes = pdf,
                                    .suggestedFileName = QStringLiteral("Settlement-%1-%2.pdf")
                                                             .arg(m_tenant.fullName, formatShortDate(settlement.moveOutDate)),
                                    .mimeType = QStringLiteral("application/pdf"),
                                    .parent = this};
        // Saved or cancelled, the page shows nothing more.
        co_await exportReport(std::move(request));
    } catch (const TenancySettlementFailure& error) {
        failure = error.message();
    } catch (...) {
        failure = QString::fromUtf8(kStatementFailedMessage);
    }
    m_downloadError = failure;
    m_downloading = false;
    refreshDownloadViews();
}
