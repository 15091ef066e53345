/*
 * Shows what moving out on a given date comes to, and lets the user ask for it to be settled. The
 * constructor takes its data once and keeps the date, the preview and the charge lines constant;
 * without a preview it stops after the date field. buildFigures() makes the cards, and refresh()
 * fills the parts that depend on the deposit allocation, first after building and then whenever
 * the deposit card reports a change. Each refresh works the figures out anew from the same preview
 * and lines, so no amount carries over from the one before. Nothing is booked here: the user's
 * choices leave as signals.
 */
#include "features/rent/presentation/move_out_settlement_view.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"
#include "core/widgets/text_button.h"
#include "features/rent/presentation/move_out_deposit_card.h"
#include "features/rent/presentation/move_out_settlement_rows.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

// The arguments are moved into members, so the body reads m_preview and not the moved-from
// parameter. `dateRefusal` is not kept: it is read once, and only when there is no preview.
MoveOutSettlementView::MoveOutSettlementView(QDate moveOutDate, QDate firstDate,
                                             std::optional<SettlementPreview> preview, MoveOutChargeLines lines,
                                             std::optional<QString> dateRefusal, bool submitting,
                                             std::optional<QString> settleError, QWidget* parent)
    : MaxWidthColumn(720, parent)
    , m_moveOutDate(moveOutDate)
    , m_firstDate(firstDate)
    , m_preview(std::move(preview))
    , m_lines(std::move(lines))
    , m_submitting(submitting)
    , m_settleError(std::move(settleError))
{
    setObjectName(QStringLiteral("moveOutContent"));
    QVBoxLayout* column = columnLayout();

    // The move-out date; a date the back end refused stays in the field, the refusal under it.
    column->addWidget(
        settlementText(QStringLiteral("Move-out date"), QStringLiteral("moveOutDateCaption"), AppColors::muted));
    column->addWidget(buildMoveOutDateField());
    // Returning here leaves m_depositCard and the other widget pointers null. refresh() tests
    // m_depositCard for this case, so setConfirmState() may also be called on a view that shows
    // only the date.
    if (!m_preview) {
        column->addWidget(
            settlementText(dateRefusal.value_or(QString()), QStringLiteral("moveOutDateRefusal"), AppColors::error));
        column->addStretch(1);
        return;
    }
    buildFigures();
    // Has to follow buildFigures(), which leaves the credit area, the net lines, the settle error
    // and the confirm button's action empty; they get their first contents here.
    refresh();
}

// A picked date is only passed on as a signal. The figures stay those of m_moveOutDate, which is
// constant, so showing another date's figures takes a new view with its own preview.
DatePickerField* MoveOutSettlementView::buildMoveOutDateField()
{
    // From the tenancy's start (once a preview has told it) to today.
    auto* dateField = new DatePickerField(
        QString(), m_moveOutDate, [this](QDate date) { Q_EMIT moveOutDatePicked(date); }, m_firstDate, Clock::today());
    dateField->setObjectName(QStringLiteral("moveOutDateField"));
    // The caption is a separate label and the field's first argument is empty, so the name is set
    // here for screen readers.
    dateField->setAccessibleName(QStringLiteral("Move-out date"));
    return dateField;
}

// Called once, and only with a preview, which it dereferences unchecked. The order of the
// addWidget() calls is the order on screen. The cards filled from `f` here are not rebuilt by
// refresh(), so a figure that must follow the deposit allocation belongs in one of the refresh
// methods instead.
void MoveOutSettlementView::buildFigures()
{
    QVBoxLayout* column = columnLayout();
    // Made before the other cards because the figures need its allocation, though it joins the
    // column further down. refresh() checks only this pointer, so the card must not report a
    // change until the widgets created below exist.
    m_depositCard = new MoveOutDepositCard(*m_preview, m_lines);
    connect(m_depositCard, &MoveOutDepositCard::allocationChanged, this, [this] { refresh(); });
    const MoveOutFigures f = computeMoveOutFigures(*m_preview, m_lines, m_depositCard->allocation().total());

    // Final rent: this period prorated, less what payments already cover, then older rent.
    QList<QWidget*> rentRows;
    rentRows.append(settlementLineRow(
        QStringLiteral("This period (prorated to %1)").arg(formatShortDate(m_moveOutDate)), f.proratedCurrentCycle));
    // Negated so that the row reads as a deduction: 200000 already paid is passed on as -200000.
    // With nothing paid the row is left out.
    if (f.paidTowardCurrentCycle > 0)
        rentRows.append(
            settlementLineRow(QStringLiteral("Already paid toward this period"), -f.paidTowardCurrentCycle));
    for (const MoveOutChargeLine& line : std::as_const(m_lines.rent))
        rentRows.append(settlementLineRow(line.label, line.outstandingMinorUnits));
    column->addWidget(
        settlementSectionCard(QStringLiteral("finalRentCard"), QStringLiteral("Final Rent"), f.finalRent, rentRows));

    // Makes new row widgets at each call; they have no parent until a section card is given them.
    const auto rowsOf = [](const QList<MoveOutChargeLine>& lines) {
        QList<QWidget*> rows;
        for (const MoveOutChargeLine& line : lines)
            rows.append(settlementLineRow(line.label, line.outstandingMinorUnits));
        return rows;
    };
    // Utilities and late fees, only when there are some.
    if (!m_lines.utility.isEmpty())
        column->addWidget(settlementSectionCard(QStringLiteral("utilitiesCard"), QStringLiteral("Utilities"),
                                                f.utilities, rowsOf(m_lines.utility)));
    if (!m_lines.lateFee.isEmpty())
        column->addWidget(settlementSectionCard(QStringLiteral("lateFeesCard"), QStringLiteral("Late Fees"), f.lateFees,
                                                rowsOf(m_lines.lateFee)));

    // Other charges, always, with "Add charge".
    auto* addCharge = new TextButton(QStringLiteral("Add charge"));
    addCharge->setObjectName(QStringLiteral("addChargeButton"));
    addCharge->setIcon(Icons::icon(QStringLiteral("add"), color(AppColors::primary)));
    connect(addCharge, &QPushButton::clicked, this, [this] { Q_EMIT addChargeRequested(); });
    QList<QWidget*> otherRows;
    if (m_lines.other.isEmpty())
        otherRows.append(settlementText(QStringLiteral("No damage or other charges recorded."),
                                        QStringLiteral("noOtherCharges"), AppColors::muted));
    // Needs no else: for an empty list rowsOf() returns no rows, and the text above stands alone.
    otherRows.append(rowsOf(m_lines.other));
    column->addWidget(settlementSectionCard(QStringLiteral("otherChargesCard"), QStringLiteral("Other Charges"),
                                            f.otherCharges, otherRows, addCharge));

    // Final legitimate charges.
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
    // An empty container holds the credit card's place in the column, so refreshCreditCard() can
    // replace the card without having to find its position among the others.
    column->addWidget(m_creditArea);

    column->addWidget(m_depositCard);

    // The net position.
    auto* netCard = new AppCard;
    netCard->setObjectName(QStringLiteral("netPositionCard"));
    m_netLines = new QWidget;
    m_netLines->setObjectName(QStringLiteral("netLines"));
    auto* netLayout = new QVBoxLayout(m_netLines);
    netLayout->setContentsMargins(0, 0, 0, 0);
    netLayout->setSpacing(12);
    netCard->contentLayout()->addWidget(m_netLines);
    column->addWidget(netCard);

    // The last settlement's refusal.
    m_settleErrorLabel = settlementText(QString(), QStringLiteral("settleError"), AppColors::error);
    // Added without text; refresh() sets both its text and whether it is visible.
    column->addWidget(m_settleErrorLabel);

    // Gets no action here. refresh() gives or removes it, since whether confirming is possible
    // changes with the allocation and the running settlement.
    m_confirmButton = new AppButton(QStringLiteral("Confirm Settlement"));
    m_confirmButton->setObjectName(QStringLiteral("confirmSettlementButton"));
    auto* confirmRow = new QHBoxLayout;
    confirmRow->addStretch(1);
    confirmRow->addWidget(m_confirmButton);
    column->addLayout(confirmRow);
    column->addStretch(1);
}

// Replaces both values together, so passing no error clears the one shown before. Without a
// preview the values are stored but nothing is redrawn.
void MoveOutSettlementView::setConfirmState(bool submitting, std::optional<QString> settleError)
{
    m_submitting = submitting;
    m_settleError = std::move(settleError);
    refresh();
}

void MoveOutSettlementView::refresh()
{
    // No deposit card means no preview either, so past this point both *m_preview and the widgets
    // from buildFigures() can be used.
    if (!m_depositCard)
        return;
    const MoveOutDepositAllocation& allocation = m_depositCard->allocation();
    const MoveOutFigures f = computeMoveOutFigures(*m_preview, m_lines, allocation.total());
    refreshCreditCard(f);
    refreshNetLines(moveOutOutcome(f));
    m_settleErrorLabel->setText(m_settleError.value_or(QString()));
    m_settleErrorLabel->setVisible(m_settleError.has_value());
    m_confirmButton->setBusy(m_submitting);
    // Any one of these takes the action away: more allocated than the figures allow, a deposit
    // field that cannot be read, or a settlement already running. confirmRequested() is therefore
    // emitted only from a state that passed all three, and the action comes back at the next
    // refresh that does.
    if (f.overAllocated || allocation.hasUnreadableField() || m_submitting)
        m_confirmButton->setAction({});
    else
        m_confirmButton->setAction([this] { Q_EMIT confirmRequested(); });
}

// Rebuilds the card from scratch instead of updating its rows, because which rows exist depends on
// the amounts.
void MoveOutSettlementView::refreshCreditCard(const MoveOutFigures& f)
{
    // deleteLater() removes the card only once the event loop runs again, so it is hidden first;
    // otherwise the old and the new card would show together for a moment.
    if (m_creditCard) {
        m_creditCard->hide();
        m_creditCard->deleteLater();
    }
    // Cleared before the early return below, so that no pointer to the discarded card remains when
    // there is no new one.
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
    // The heading sums the money applied and the credit, negated like the rows: 30000 applied and
    // a credit of 20000 give -50000.
    m_creditCard = settlementSectionCard(QStringLiteral("paymentsAndCreditCard"), QStringLiteral("Payments and Credit"),
                                         -(f.unallocatedApplied + f.credit), rows);
    m_creditArea->layout()->addWidget(m_creditCard);
    // A child added to a parent that is already on screen does not appear immediately by itself;
    // show() makes it do so.
    m_creditCard->show();
}

// Empties the card and adds a line for each part of the outcome that has an amount, so several can
// stand together.
void MoveOutSettlementView::refreshNetLines(const MoveOutOutcome& outcome)
{
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. It returns null once the layout is empty, which ends the loop.
    while (QLayoutItem* item = m_netLines->layout()->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Takes the amount as finished text, because the lines below differ in how they format it. An
    // empty note adds no label.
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
    // A separate test, not an else: a refund of 150000 with a credit of 20000 gives two lines, one
    // for each.
    if (outcome.refund >= 1)
        addLine(QStringLiteral("Refund To Tenant"), formatRupeesOfPaise(outcome.refund), AppColors::success, QString());
    if (outcome.credit >= 1)
        addLine(QStringLiteral("Tenant Credit"), formatRupeesWithPaise(outcome.credit), AppColors::primary,
                QStringLiteral("Refunded from Tenant Credits, not paid out here."));
    if (outcome.fullySettled())
        addLine(QStringLiteral("Fully Settled"), formatRupeesOfPaise(0), AppColors::muted, QString());
}
