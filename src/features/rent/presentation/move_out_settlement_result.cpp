/*
 * Lays out the card shown once a move-out is booked and runs the statement download from it. The
 * constructor draws the figures once from the settlement it was given, which is const, so
 * afterwards only the error text and the download button change. downloadStatement() records its
 * progress in m_downloading and m_downloadError, and refreshDownloadViews() carries both into the
 * widgets, before the first await and again at the end. The download itself goes from statement
 * lines to a dataset, to PDF bytes, to the exporter, and a failure at any of these steps ends as
 * one text on the card.
 */
#include "features/rent/presentation/move_out_settlement_result.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/utils/short_date.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/icons.h"
#include "core/widgets/label_style.h"
#include "core/widgets/page_text.h"
#include "features/rent/presentation/move_out_deposit_allocation.h"
#include "features/rent/presentation/move_out_settlement_rows.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/export/report_exporter.h"
#include "features/reports/generation/pdf_report_generator.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/files/file_writer.h"
#include "production/repositories/tenancy_settlement_failure.h"
#include "production/repositories/tenancy_settlement_repository.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

MoveOutSettlementResult::MoveOutSettlementResult(TaskScope& pageTasks, TenancySettlement settlement,
                                                 QString workspaceId, Tenant tenant,
                                                 std::shared_ptr<TenancySettlementRepository> settlements,
                                                 QWidget* parent)
    : MaxWidthColumn(720, parent)
    , m_tasks(pageTasks)
    , m_settlement(std::move(settlement))
    , m_workspaceId(std::move(workspaceId))
    , m_tenant(std::move(tenant))
    , m_settlements(std::move(settlements))
{
    setObjectName(QStringLiteral("settlementResult"));
    auto* card = new AppCard(nullptr, 24);
    card->setObjectName(QStringLiteral("settlementResultCard"));
    QVBoxLayout* rows = card->contentLayout();
    rows->setSpacing(8);

    auto* heading = new QHBoxLayout;
    auto* check = new QLabel;
    check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), color(AppColors::success), 32, devicePixelRatioF()));
    auto* title =
        settlementText(QStringLiteral("Tenancy settled"), QStringLiteral("resultHeading"), AppColors::ink, false);
    setFontStyle(title, QFont::Bold, 1.3);
    heading->addWidget(check);
    heading->addWidget(title, 1);
    rows->addLayout(heading);

    // Amounts are in minor units and the sign gives the direction: charges go in as stored, while
    // what covers them or goes back to the tenant is negated. A deposit of 500000 applied is
    // passed to its row as -500000.
    const TenancySettlement& s = m_settlement;
    rows->addWidget(settlementLineRow(QStringLiteral("Rent"), s.finalRentMinorUnits));
    rows->addWidget(settlementLineRow(QStringLiteral("Utilities"), s.finalUtilityMinorUnits));
    rows->addWidget(settlementLineRow(QStringLiteral("Late Fees"), s.finalLateFeeMinorUnits));
    rows->addWidget(settlementLineRow(QStringLiteral("Other Charges"), s.finalOtherMinorUnits));
    // This row and those for the refund and the credit appear only above zero; the charge rows and
    // "Deposit Applied" are drawn even at 0.
    if (s.unallocatedAppliedMinorUnits > 0)
        rows->addWidget(
            settlementLineRow(QStringLiteral("Unallocated Payments Applied"), -s.unallocatedAppliedMinorUnits));
    rows->addWidget(settlementLineRow(QStringLiteral("Deposit Applied"), -s.depositAppliedMinorUnits));
    if (s.depositRefundedMinorUnits > 0)
        rows->addWidget(settlementLineRow(QStringLiteral("Deposit Refunded"), -s.depositRefundedMinorUnits));
    if (s.tenantCreditIssuedMinorUnits > 0)
        rows->addWidget(settlementLineRow(QStringLiteral("Tenant Credit Issued"), -s.tenantCreditIssuedMinorUnits));
    rows->addWidget(dividerLine());

    // What becomes of the money, each part on its own line: the credit is refunded from Tenant
    // Credits, so it is not among what to pay out now.
    const MoveOutOutcome outcome = moveOutOutcome(s);
    // Each part is tested on its own, not as one of several alternatives, so an outcome with a
    // refund of 250000 and a credit of 4000 gives two lines. A part below 1 gets none.
    QStringList outcomeLines;
    if (outcome.owed >= 1)
        outcomeLines.append(QStringLiteral("Tenant owes ") + formatRupeesOfPaise(outcome.owed));
    if (outcome.refund >= 1)
        outcomeLines.append(QStringLiteral("Refund %1 to tenant").arg(formatRupeesOfPaise(outcome.refund)));
    if (outcome.credit >= 1)
        outcomeLines.append(QStringLiteral("%1 issued as a tenant credit — refund it from Tenant Credits")
                                .arg(formatRupeesWithPaise(outcome.credit)));
    if (outcome.fullySettled())
        outcomeLines.append(QStringLiteral("Fully settled — nothing owed either way"));
    for (const QString& text : std::as_const(outcomeLines)) {
        auto* netLine = settlementText(text, QStringLiteral("resultNet"), AppColors::ink);
        setFontStyle(netLine, QFont::DemiBold, 1.1);
        rows->addWidget(netLine);
    }

    // Starts empty, as the button below starts without an action: the refreshDownloadViews() call
    // that ends the constructor gives both their first state, so both must exist by then.
    m_downloadErrorLabel = settlementText(QString(), QStringLiteral("downloadError"), AppColors::error);
    rows->addWidget(m_downloadErrorLabel);

    m_downloadButton = new AppButton(QStringLiteral("Download Statement"), AppButtonVariant::secondary);
    m_downloadButton->setObjectName(QStringLiteral("downloadStatementButton"));
    auto* doneButton = new AppButton(QStringLiteral("Done"));
    doneButton->setObjectName(QStringLiteral("doneButton"));
    // Only reports the click. The page decides what follows, so the view never closes anything
    // itself.
    doneButton->setAction([this] { Q_EMIT done(); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_downloadButton);
    buttons->addWidget(doneButton);
    rows->addLayout(buttons);

    columnLayout()->addWidget(card);
    columnLayout()->addStretch(1);
    refreshDownloadViews();
}

// Must follow every change of m_downloading or m_downloadError, since nothing else updates these
// two widgets. Without an error the label is emptied and hidden.
void MoveOutSettlementResult::refreshDownloadViews()
{
    m_downloadErrorLabel->setText(m_downloadError.value_or(QString()));
    m_downloadErrorLabel->setVisible(m_downloadError.has_value());
    m_downloadButton->setBusy(m_downloading);
    // An empty action while a download runs means a click starts nothing; the next refresh after
    // it ends puts the action back.
    if (m_downloading)
        m_downloadButton->setAction({});
    else
        m_downloadButton->setAction([this] { downloadStatement(); });
}

// Returns at once, with no state touched, when a download is already running or there is no
// repository. Past that point the flag is set, and the code after the handlers must run to clear
// it.
ScopedTask<> MoveOutSettlementResult::downloadStatement()
{
    // The local copy keeps the repository alive across the awaits, independently of the member.
    const std::shared_ptr<TenancySettlementRepository> settlements = m_settlements;
    if (m_downloading || !settlements)
        co_return;
    // Set before the first await, so a second call made meanwhile meets the guard above. The old
    // error goes at the same time and does not stand beside the new try.
    m_downloading = true;
    m_downloadError.reset();
    refreshDownloadViews();

    const TenancySettlement settlement = m_settlement;
    // Filled only by the handlers. Saving and cancelling both leave it empty, so the assignment
    // after the handlers then leaves no error.
    std::optional<QString> failure;
    try {
        const QList<SettlementStatementLine> lines =
            co_await settlements->getStatementLines(m_workspaceId, settlement.id);
        // Either part may be absent, and joining a list avoids a stray separator: "Rose Villa" and
        // "2B" give "Rose Villa · 2B", the unit alone gives "2B", and neither gives an empty text.
        QStringList place;
        if (m_tenant.propertyName)
            place.append(*m_tenant.propertyName);
        if (m_tenant.unitLabel)
            place.append(*m_tenant.unitLabel);
        const ReportDataset statement = ReportDatasetBuilder::settlementStatement(
            Clock::now(), lines, settlement.moveOutDate, place.join(QStringLiteral(" · ")), settlement.settledAt,
            m_tenant.fullName);
        // The document's title names the tenant, so that a viewer tells one statement from another.
        const QString documentTitle = statement.title() + QStringLiteral(" — ") + m_tenant.fullName;
        // The PDF is complete before the exporter is called, so a failure while generating it
        // never reaches the saving step.
        const QByteArray pdf = co_await generatePdfReport(statement, documentTitle);
        // A named request: GCC destroys a temporary argument of an awaited coroutine call twice.
        ReportExportRequest request{
            .bytes = pdf,
            .suggestedFileName =
                QStringLiteral("Settlement-%1-%2.pdf").arg(m_tenant.fullName, formatShortDate(settlement.moveOutDate)),
            .mimeType = QStringLiteral("application/pdf"),
            .parent = this};
        // Saved or cancelled, the page shows nothing more.
        co_await exportReport(std::move(request));
    } catch (const TenancySettlementFailure& error) {
        // The two typed failures bring their own message, which is shown as it is; anything else
        // gets the fixed text, so no raw exception text reaches the card.
        logCaught("Writing the settlement statement");
        failure = error.message();
    } catch (const FileWriteError& error) {
        logCaught("Saving the settlement statement");
        failure = error.message();
    } catch (...) {
        logCaught("Writing the settlement statement");
        failure = QString::fromUtf8(kStatementFailedMessage);
    }
    // Success, cancelling and failure all meet here, because the try block has no early return and
    // the last handler takes whatever is left. Skipping this would leave the button busy and
    // without an action.
    m_downloadError = failure;
    m_downloading = false;
    refreshDownloadViews();
}
