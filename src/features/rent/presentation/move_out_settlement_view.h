#pragma once

#include "core/widgets/max_width_column.h"
#include "features/rent/presentation/move_out_charge_lines.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "production/entities/settlement.h"

#include <QDate>
#include <QPointer>
#include <QString>

#include <optional>

class AppButton;
class AppCard;
class DatePickerField;
class MoveOutDepositCard;
class QLabel;

// The move-out settlement before it is booked, in one column: the move-out date, what the tenant
// still owes by kind, the money paid beyond it, the deposit card, the net position and "Confirm
// Settlement". Without a preview (the back end refused the date) only the date field shows, with
// the refusal under it. What follows the deposit allocation (the money applied and credited, the
// net position, whether the settlement can be confirmed) follows it as it is edited. Tells the page
// what the user asks for through its signals; the page tells it whether a settlement is running and
// what the last one was refused with.
class MoveOutSettlementView : public MaxWidthColumn {
    Q_OBJECT
public:
    // `firstDate` is the first date the date field offers (none before a preview has told it);
    // `submitting` and `settleError` as setConfirmState() takes them.
    MoveOutSettlementView(QDate moveOutDate, QDate firstDate, std::optional<SettlementPreview> preview,
                          MoveOutChargeLines lines, std::optional<QString> dateRefusal, bool submitting,
                          std::optional<QString> settleError, QWidget* parent = nullptr);

    // The deposit card; none without a preview.
    MoveOutDepositCard* depositCard() const { return m_depositCard; }

    // A settlement is running (the confirm button is busy), and the refusal of the last one, shown
    // above the button.
    void setConfirmState(bool submitting, std::optional<QString> settleError);

Q_SIGNALS:
    void moveOutDatePicked(QDate date);
    void addChargeRequested();
    void confirmRequested();

private:
    DatePickerField* buildMoveOutDateField();
    void buildFigures();
    // Refreshes what follows the allocation: the credit card, the net position, the settle error
    // and the confirm button.
    void refresh();
    // "Payments and Credit": unallocated money applied and the credit to issue, which follow the
    // deposit allocation; only when the tenancy has such money.
    void refreshCreditCard(const MoveOutFigures& figures);
    // The net position card: what the tenant owes, the refund to pay out and the credit issued.
    void refreshNetLines(const MoveOutOutcome& outcome);

    const QDate m_moveOutDate;
    const QDate m_firstDate;
    const std::optional<SettlementPreview> m_preview;
    const MoveOutChargeLines m_lines;
    bool m_submitting;
    std::optional<QString> m_settleError;

    MoveOutDepositCard* m_depositCard = nullptr;
    QWidget* m_creditArea = nullptr;
    QPointer<AppCard> m_creditCard;
    QWidget* m_netLines = nullptr;
    QLabel* m_settleErrorLabel = nullptr;
    AppButton* m_confirmButton = nullptr;
};
