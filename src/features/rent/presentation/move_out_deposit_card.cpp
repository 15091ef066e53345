/*
 * Builds the deposit card and keeps its widgets in step with a single allocation object. A changed
 * field text is parsed to paise and passed to a setter, which updates m_allocation, calls
 * refresh() and emits allocationChanged(). The summary is rebuilt on each refresh, but the editor
 * is left in place, so the field being typed in survives. The editor is built when adjusting first
 * starts and replaced by a reset, which must dispose the fields cached by key before it builds new
 * ones.
 */
#include "features/rent/presentation/move_out_deposit_card.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/label_style.h"
#include "core/widgets/text_button.h"
#include "features/rent/presentation/move_out_settlement_rows.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

// m_allocation is computed from m_preview and m_lines, so it must stay declared after them in the
// class: members are initialised in declaration order, whatever the order written here.
MoveOutDepositCard::MoveOutDepositCard(SettlementPreview preview, MoveOutChargeLines lines, QWidget* parent)
    : AppCard(parent)
    , m_preview(std::move(preview))
    , m_lines(std::move(lines))
    , m_allocation(MoveOutDepositAllocation::recommended(m_preview, m_lines))
{
    setObjectName(QStringLiteral("depositCard"));
    contentLayout()->setSpacing(6);
    auto* header = new QHBoxLayout;
    auto* title =
        settlementText(QStringLiteral("Security Deposit"), QStringLiteral("sectionTitle"), AppColors::ink, false);
    setFontStyle(title, QFont::DemiBold, 1.1);
    m_adjustButton = new TextButton(QStringLiteral("Adjust"));
    m_adjustButton->setObjectName(QStringLiteral("adjustButton"));
    connect(m_adjustButton, &QPushButton::clicked, this, [this] { setAdjusting(!m_adjusting); });
    header->addWidget(title);
    header->addStretch(1);
    header->addWidget(m_adjustButton);
    contentLayout()->addLayout(header);
    contentLayout()->addWidget(settlementLineRow(QStringLiteral("Balance available"), m_preview.depositBalance));

    // The summary or the editor.
    m_area = new QWidget;
    m_area->setObjectName(QStringLiteral("allocationArea"));
    auto* area = new QVBoxLayout(m_area);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(6);
    contentLayout()->addWidget(m_area);

    // Both warnings are created once and stay in the layout; refresh() alone decides whether they
    // show.
    m_overAllocation = settlementText(QStringLiteral("Total allocated is more than the available deposit balance."),
                                      QStringLiteral("overAllocationWarning"), AppColors::error);
    contentLayout()->addWidget(m_overAllocation);
    m_unreadableAllocation = settlementText(QString::fromUtf8(kUnreadableAllocationMessage),
                                            QStringLiteral("unreadableAllocationWarning"), AppColors::error);
    contentLayout()->addWidget(m_unreadableAllocation);
    // Comes last because refresh() inserts the summary into m_area's layout and sets the
    // visibility of both warnings, so all of these must exist.
    refresh();
}

MoveOutDepositCard::~MoveOutDepositCard()
{
    // The fields are child widgets, which the QWidget base destroys after this class's members are
    // gone. Their handlers capture this and write to m_allocation, so they are detached while it
    // still exists.
    disposeFields();
}

MoveOutFigures MoveOutDepositCard::figures() const
{
    return computeMoveOutFigures(m_preview, m_lines, m_allocation.total());
}

void MoveOutDepositCard::setAdjusting(bool adjusting)
{
    m_adjusting = adjusting;
    m_adjustButton->setText(adjusting ? QStringLiteral("Done") : QStringLiteral("Adjust"));
    // After the first time the editor is only hidden and shown, so typed text, readable or not, is
    // still there when the user comes back from the summary.
    if (adjusting && !m_editor) {
        m_editor = buildEditor();
        m_area->layout()->addWidget(m_editor);
    }
    refresh();
}

void MoveOutDepositCard::setCurrentCycleAllocation(qint64 amountMinorUnits)
{
    m_allocation.setCurrentCycle(amountMinorUnits);
    // The card's own views are updated before the signal, so a listener sees the card and
    // allocation() in agreement.
    refresh();
    Q_EMIT allocationChanged();
}

void MoveOutDepositCard::setChargeAllocation(const QString& chargeId, qint64 amountMinorUnits)
{
    m_allocation.setCharge(chargeId, amountMinorUnits);
    refresh();
    Q_EMIT allocationChanged();
}

void MoveOutDepositCard::resetToRecommended()
{
    // The order matters: fieldFor() would return the old fields with their old text if they were
    // still cached, and buildEditor() reads its starting amounts from m_allocation. The new
    // allocation also starts with no unreadable fields, which matches the fresh texts.
    disposeFields();
    m_allocation = MoveOutDepositAllocation::recommended(m_preview, m_lines);
    if (m_editor) {
        m_editor->hide();
        // This runs from the clicked signal of a button inside the old editor, so the editor must
        // not be deleted until control is back in the event loop.
        m_editor->deleteLater();
    }
    m_editor = buildEditor();
    m_area->layout()->addWidget(m_editor);
    refresh();
    Q_EMIT allocationChanged();
}

void MoveOutDepositCard::refresh()
{
    const MoveOutFigures f = figures();
    if (m_summary) {
        // Deletion is deferred, so without hiding it the old summary could show beside the new one
        // for a moment.
        m_summary->hide();
        m_summary->deleteLater();
    }
    m_summary = buildSummary();
    // Index 0 keeps the summary above the editor. The cast holds because the constructor gives
    // m_area a QVBoxLayout.
    static_cast<QVBoxLayout*>(m_area->layout())->insertWidget(0, m_summary);
    m_summary->setVisible(!m_adjusting);
    if (m_editor)
        m_editor->setVisible(m_adjusting);
    // Null until the editor has been built for the first time.
    if (m_totalAllocated) {
        m_totalAllocated->setText(QStringLiteral("Total allocated: %1 of %2 available")
                                      .arg(formatRupeesOfPaise(f.allocated), formatRupeesOfPaise(f.depositBalance)));
    }
    m_overAllocation->setVisible(f.overAllocated);
    m_unreadableAllocation->setVisible(m_allocation.hasUnreadableField());
}

QWidget* MoveOutDepositCard::buildSummary()
{
    auto* summary = new QWidget;
    summary->setObjectName(QStringLiteral("allocationSummary"));
    auto* rows = new QVBoxLayout(summary);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(6);
    const MoveOutFigures f = figures();
    // Applied and refunded amounts are passed negated, since they come off the balance shown at
    // the top of the card.
    if (m_allocation.currentCycle() > 0)
        rows->addWidget(
            settlementLineRow(QStringLiteral("Applied to this period's rent"), -m_allocation.currentCycle()));
    for (const MoveOutChargeLine& line : eligibleAllocationLines(m_lines)) {
        // Dereferencing chargeId relies on eligibleAllocationLines() keeping only lines that have
        // one.
        const qint64 amount = m_allocation.forCharge(*line.chargeId);
        if (amount > 0)
            rows->addWidget(settlementLineRow(QStringLiteral("Applied to ") + line.label, -amount));
    }
    if (f.refund > 0)
        rows->addWidget(settlementLineRow(QStringLiteral("Refund due to tenant"), -f.refund));
    // No row so far means that nothing is applied and nothing is left to refund, as with a balance
    // of 0 and no allocation.
    if (rows->count() == 0)
        rows->addWidget(settlementText(QStringLiteral("No deposit is available to apply."), QStringLiteral("noDeposit"),
                                       AppColors::muted));
    return summary;
}

QWidget* MoveOutDepositCard::buildEditor()
{
    auto* editor = new QWidget;
    editor->setObjectName(QStringLiteral("allocationEditor"));
    auto* rows = new QVBoxLayout(editor);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    if (m_preview.currentCycleRemaining > 0) {
        rows->addWidget(allocationField(QString::fromLatin1(kCurrentCycleKey), QStringLiteral("This period's rent"),
                                        m_preview.currentCycleRemaining,
                                        [this](qint64 amount) { setCurrentCycleAllocation(amount); }));
    }
    for (const MoveOutChargeLine& line : eligibleAllocationLines(m_lines)) {
        // Copied so that the handler owns its id: line refers into a list that is gone once the
        // loop ends.
        const QString chargeId = *line.chargeId;
        rows->addWidget(allocationField(chargeId, line.label, line.outstandingMinorUnits,
                                        [this, chargeId](qint64 amount) { setChargeAllocation(chargeId, amount); }));
    }
    // Left empty here; both callers of buildEditor() run refresh() afterwards, which fills it in.
    m_totalAllocated = settlementText(QString(), QStringLiteral("totalAllocated"), AppColors::ink);
    rows->addWidget(m_totalAllocated);
    auto* reset = new TextButton(QStringLiteral("Reset to Recommended"));
    reset->setObjectName(QStringLiteral("resetAllocationButton"));
    connect(reset, &QPushButton::clicked, this, [this] { resetToRecommended(); });
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch(1);
    resetRow->addWidget(reset);
    rows->addLayout(resetRow);
    return editor;
}

QWidget* MoveOutDepositCard::allocationField(const QString& key, const QString& label, qint64 maximumMinorUnits,
                                             std::function<void(qint64)> setter)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("allocationRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The current cycle's amount is kept apart from the charges, so its key has to be told from a
    // charge id here.
    const qint64 initial =
        key == QLatin1String(kCurrentCycleKey) ? m_allocation.currentCycle() : m_allocation.forCharge(key);
    AppTextField* field = fieldFor(key, initial);
    // The label stays level with its box when an error line shows under the box.
    QLabel* caption = settlementText(QStringLiteral("%1 (max %2)").arg(label, formatRupeesOfPaise(maximumMinorUnits)),
                                     QStringLiteral("allocationLabel"), AppColors::ink);
    caption->setMinimumHeight(FieldFrame::kHeight);
    caption->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(caption, 1, Qt::AlignTop);
    field->setAccessibleLabel(label);
    // Filling the field does not write back to the allocation: 1250 paise is shown as 13, yet 1250
    // stays allocated until the text changes. The lambda owns its key and setter because it
    // outlives this call.
    field->setOnChanged([this, key, field, setter = std::move(setter)](const QString& text) {
        const std::optional<qint64> paise = allocationFieldPaise(text);
        field->setErrorText(paise ? QString() : QString::fromUtf8(kAllocationFieldError));
        // Set before the setter runs, because the setter refreshes the warning and emits the
        // signal, and both should see the field's new state.
        m_allocation.setFieldUnreadable(key, !paise);
        if (paise) {
            setter(*paise);
        } else {
            // The amount is unchanged, but the warning has to appear and the page has to learn
            // that a field no longer reads.
            refresh();
            Q_EMIT allocationChanged();
        }
    });
    layout->addWidget(field, 0, Qt::AlignTop);
    return row;
}

AppTextField* MoveOutDepositCard::fieldFor(const QString& key, qint64 initialMinorUnits)
{
    auto found = m_fields.find(key);
    // The QPointer turns null when its field is destroyed; a new field then takes over the entry.
    if (found != m_fields.end() && found->second)
        return found->second;
    auto* field = new AppTextField;
    field->setObjectName(QStringLiteral("allocationField:") + key);
    field->setKeyboardKind(KeyboardKind::number);
    field->setFixedWidth(120);
    field->setText(allocationFieldText(initialMinorUnits));
    m_fields[key] = field;
    return field;
}

void MoveOutDepositCard::disposeFields()
{
    for (auto& [key, field] : m_fields) {
        if (field) {
            // The field lives on until the event loop deletes it, so its handler goes first: a
            // late text change would otherwise still write to the allocation.
            field->setOnChanged({});
            field->hide();
            field->deleteLater();
        }
    }
    m_fields.clear();
}
