#pragma once

#include "core/widgets/app_card.h"
#include "features/rent/presentation/move_out_charge_lines.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "production/entities/settlement.h"

#include <QPointer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <map>

class AppTextField;
class QLabel;
class QPushButton;

// "Security Deposit" on the move-out page: the balance held and how the deposit is applied, shown as
// a summary, or after "Adjust" in the allocation editor: a field for this period's rent and one for
// each charge line with a ledger charge id, the total allocated and "Reset to Recommended". It starts
// with the recommended allocation of the preview and its lines. A field that does not read as whole
// rupees shows its error and keeps its part's last amount; while one does, and while more is
// allocated than the balance, the card says so under it. Tells the page whatever changes the
// allocation, or whether every field reads, through allocationChanged().
class MoveOutDepositCard : public AppCard {
    Q_OBJECT
public:
    // The key of the current cycle's editor field.
    static constexpr const char* kCurrentCycleKey = "__current_cycle__";

    MoveOutDepositCard(SettlementPreview preview, MoveOutChargeLines lines, QWidget* parent = nullptr);
    ~MoveOutDepositCard() override;

    const MoveOutDepositAllocation& allocation() const { return m_allocation; }
    bool isAdjusting() const { return m_adjusting; }

Q_SIGNALS:
    void allocationChanged();

private:
    // The preview's figures with the allocation as it stands.
    MoveOutFigures figures() const;
    void setAdjusting(bool adjusting);
    void setCurrentCycleAllocation(qint64 amountMinorUnits);
    void setChargeAllocation(const QString& chargeId, qint64 amountMinorUnits);
    // "Reset to Recommended": the recommended allocation in a fresh editor.
    void resetToRecommended();
    // The summary, the total allocated and the warnings, after the allocation or the mode changed.
    void refresh();

    QWidget* buildSummary();
    QWidget* buildEditor();
    QWidget* allocationField(const QString& key, const QString& label, qint64 maximumMinorUnits,
                             std::function<void(qint64)> setter);
    // The editor field of `key`, made on first use with the whole rupees of `initialMinorUnits`.
    AppTextField* fieldFor(const QString& key, qint64 initialMinorUnits);
    void disposeFields();

    const SettlementPreview m_preview;
    const MoveOutChargeLines m_lines;
    MoveOutDepositAllocation m_allocation;
    bool m_adjusting = false;
    std::map<QString, QPointer<AppTextField>> m_fields;

    QPushButton* m_adjustButton = nullptr;
    QWidget* m_area = nullptr;
    QPointer<QWidget> m_summary;
    QPointer<QWidget> m_editor;
    QPointer<QLabel> m_totalAllocated;
    QLabel* m_overAllocation = nullptr;
    QLabel* m_unreadableAllocation = nullptr;
};
