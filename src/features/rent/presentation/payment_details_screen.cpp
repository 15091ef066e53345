/*
 * Shows one payment in full: the receipt's details, the tenant, a card for each charge line and a
 * summary table, with a button that saves the receipt as a PDF. The data comes ready-made through
 * the constructor or from load(), and m_load holds the state of that read. showStatus() turns the
 * state into what is on screen, so it is called after each change to it; m_details must be filled
 * before the state becomes loaded, since the content is built from it. The free functions make the
 * widgets and take all they need as arguments. downloadPdf() works on a copy of the data and keeps
 * its own busy flag.
 */
#include "features/rent/presentation/payment_details_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "features/rent/domain/no_receipt_for_payment_exception.h"
#include "features/rent/domain/payment_details_loader.h"
#include "features/rent/domain/receipt_formatting.h"
#include "features/rent/generation/receipt_pdf_generator.h"
#include "features/rent/presentation/tenancy_ledger_repositories.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/files/file_writer.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/meter_reading.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Gives the colour as "#rrggbb" for use in a style sheet; name() leaves the alpha out, so a
// translucent colour comes out opaque.
QString rgb(QRgb value)
{
    return QColor::fromRgba(value).name();
}

// `scale` is relative to the label's default point size: 1.15 makes a 10 pt font 11.5 pt. The
// label has no parent yet; the layout it is added to sees to that.
QLabel* label(const QString& text, QRgb colour, qreal scale = 1.0, QFont::Weight weight = QFont::Normal)
{
    auto* shown = new QLabel(text);
    QFont font = shown->font();
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    shown->setFont(font);
    shown->setStyleSheet(QStringLiteral("color: %1;").arg(rgb(colour)));
    return shown;
}

QLabel* caption(const QString& text)
{
    QLabel* shown = label(text, AppColors::muted, 0.85, QFont::DemiBold);
    shown->setObjectName(QStringLiteral("caption"));
    return shown;
}

// "PAID ✓" in green or "PARTIAL" in amber.
QLabel* statusChip(bool paid)
{
    auto* chip = new QLabel(paid ? QStringLiteral("PAID ✓") : QStringLiteral("PARTIAL"));
    chip->setObjectName(QStringLiteral("statusChip"));
    QFont font = chip->font();
    font.setPointSizeF(font.pointSizeF() * 0.85);
    font.setWeight(QFont::Bold);
    chip->setFont(font);
    chip->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 10px; padding: 3px 10px;")
                            .arg(paid ? QStringLiteral("#0D9457") : QStringLiteral("#B45309"),
                                 paid ? QStringLiteral("#E9F8F1") : QStringLiteral("#FDF3E3")));
    chip->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return chip;
}

// A label at the left and its value right-aligned, allowed to wrap.
void addDetailRow(QVBoxLayout* layout, const QString& name, const QString& value, const QString& objectName = {})
{
    // A row is a layout of its own, so the columns of separate rows are not aligned with each
    // other; only the value stretches, which keeps it at the right edge.
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    QLabel* left = label(name, AppColors::muted);
    left->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QLabel* right = label(value, AppColors::ink, 1.0, QFont::Medium);
    right->setObjectName(objectName.isEmpty() ? QStringLiteral("detailValue") : objectName);
    right->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Long values wrap instead of widening the card. Both labels are aligned to the top, so the
    // name stays level with the value's first line.
    right->setWordWrap(true);
    right->setTextInteractionFlags(Qt::TextSelectableByMouse);
    row->addWidget(left, 0, Qt::AlignTop);
    row->addWidget(right, 1);
    layout->addLayout(row);
}

QFrame* divider()
{
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    // The line is drawn by the style sheet's background, with the frame's border off, so the fixed
    // height is what makes it one pixel thick.
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(rgb(AppColors::border)));
    return line;
}

QString money(qint64 paise)
{
    return formatRupeesWithPaise(paise);
}

// The small heading above a charge's title. A utility with a label shows that in capitals, so
// "Water" becomes "WATER"; without one it falls back to a general word.
QString chargeCaption(const PaymentDetailsLine& line)
{
    switch (line.chargeType) {
    case PayableChargeType::rent:
        return QStringLiteral("RENT");
    case PayableChargeType::utility:
        return line.utilityLabel ? line.utilityLabel->toUpper() : QStringLiteral("UTILITY");
    case PayableChargeType::lateFee:
        return QStringLiteral("LATE FEE");
    case PayableChargeType::other:
        return QStringLiteral("OTHER CHARGE");
    }
    // Reached only by a value outside the listed types. With no default case, a compiler can warn
    // when a new charge type is not handled above.
    return QString();
}

// The card's title: a rent charge's month (or its first part-period), else the charge's name.
QString chargeTitle(const PaymentDetailsLine& line)
{
    // Tested before the due date: a part-period rent can have one too, and would otherwise be
    // titled as if it covered that whole month.
    if (line.chargeType == PayableChargeType::rent && line.firstPartPeriod)
        return QString::fromUtf8(kFirstPartPeriodName);
    if (line.chargeType == PayableChargeType::rent && line.dueDate)
        return formatMonthYear(*line.dueDate);
    // Also the way out for a rent charge that has no due date.
    return receiptLineLabel(line);
}

// Names the charge's own amount in chargeCard(). Rent for a first part-period is kept apart from a
// full month's, as in chargeTitle().
QString amountLabel(const PaymentDetailsLine& line)
{
    switch (line.chargeType) {
    case PayableChargeType::rent:
        return line.firstPartPeriod ? QStringLiteral("Part-Period Rent") : QStringLiteral("Monthly Rent");
    case PayableChargeType::utility:
        return QStringLiteral("Bill Amount");
    case PayableChargeType::lateFee:
        return QStringLiteral("Late Fee Amount");
    case PayableChargeType::other:
        return QStringLiteral("Charge Amount");
    }
    return QString();
}

// Builds the card from top to bottom: caption, title and status, then the rows that only some
// charges have, then the amount, what is paid and the balance, which every charge has. Optional
// values are tested before they are dereferenced, and a missing one leaves its row out.
AppCard* chargeCard(const PaymentDetailsLine& line)
{
    auto* card = new AppCard;
    card->setObjectName(QStringLiteral("chargeCard"));
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(8);
    auto* header = new QHBoxLayout;
    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    names->addWidget(caption(chargeCaption(line)));
    QLabel* title = label(chargeTitle(line), AppColors::ink, 1.15, QFont::DemiBold);
    title->setObjectName(QStringLiteral("chargeTitle"));
    title->setWordWrap(true);
    names->addWidget(title);
    header->addLayout(names, 1);
    // The chip is about this charge alone; the one in the details card is about what remains due
    // overall.
    header->addWidget(statusChip(line.chargeFullyPaid()), 0, Qt::AlignTop);
    layout->addLayout(header);

    // A first part-period is not a month: its dates are shown as a bill's are.
    if (line.chargeType == PayableChargeType::rent && line.firstPartPeriod && line.period)
        addDetailRow(layout, QStringLiteral("Billing Period"), formatBillingPeriod(*line.period));
    if (line.chargeType == PayableChargeType::utility) {
        if (line.period)
            addDetailRow(layout, QStringLiteral("Billing Period"), formatBillingPeriod(*line.period));
        // The reading rows come as a set. If either reading or the rate is missing, none of them
        // is shown, nor is the fixed charge that is nested with them.
        if (line.billingModeLabel == QStringLiteral("Metered") && line.previousReadingMilliUnits &&
            line.currentReadingMilliUnits && line.rateMinorUnits) {
            addDetailRow(layout, QStringLiteral("Previous Reading"),
                         formatMilliUnitsToReading(*line.previousReadingMilliUnits));
            addDetailRow(layout, QStringLiteral("Current Reading"),
                         formatMilliUnitsToReading(*line.currentReadingMilliUnits));
            // Subtracted as whole milli-units before formatting, so no rounding enters: 12500 less
            // 12000 gives 500 milli-units to format.
            addDetailRow(layout, QStringLiteral("Consumption"),
                         formatMilliUnitsToReading(*line.currentReadingMilliUnits - *line.previousReadingMilliUnits) +
                             QStringLiteral(" units"));
            addDetailRow(layout, QStringLiteral("Rate"), money(*line.rateMinorUnits) + QStringLiteral(" / unit"));
            // A fixed charge of zero is treated like a missing one.
            if (line.fixedChargeMinorUnits && *line.fixedChargeMinorUnits > 0)
                addDetailRow(layout, QStringLiteral("Fixed Charge"), money(*line.fixedChargeMinorUnits));
        }
        if (line.billingModeLabel == QStringLiteral("Fixed"))
            addDetailRow(layout, QStringLiteral("Billing Method"), QStringLiteral("Fixed"));
    }
    addDetailRow(layout, amountLabel(line), money(line.chargeAmountMinorUnits));
    addDetailRow(layout, QStringLiteral("Paid"), money(line.paidToDateMinorUnits));
    addDetailRow(layout, QStringLiteral("Balance"), money(line.chargeBalanceMinorUnits()));
    return card;
}

// One summary row: the label over 3 parts of the width, each amount over 2.
void addSummaryRow(QGridLayout* grid, int row, const QString& name, const QList<qint64>& amounts, bool emphasised)
{
    const QFont::Weight weight = emphasised ? QFont::Bold : QFont::Normal;
    QLabel* left = label(name, emphasised ? AppColors::ink : AppColors::muted, 1.0, weight);
    left->setWordWrap(true);
    grid->addWidget(left, row, 0);
    // Column 0 holds the name, so amount 0 goes into column 1, amount 1 into column 2, and so on.
    // The caller has to pass the amounts in the order of its columns.
    for (int column = 0; column < amounts.size(); ++column) {
        QLabel* amount = label(money(amounts[column]), AppColors::ink, 1.0, weight);
        amount->setObjectName(emphasised ? QStringLiteral("summaryTotal") : QStringLiteral("summaryAmount"));
        amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(amount, row, column + 1);
    }
}

// Puts the charges into one grid, so that their amounts line up under each other and above the
// total. Below it come the money no charge took, if any, and what remains due.
AppCard* summaryCard(const PaymentDetailsData& data)
{
    auto* card = new AppCard;
    card->setObjectName(QStringLiteral("summaryCard"));
    QVBoxLayout* layout = card->contentLayout();
    layout->setSpacing(10);
    layout->addWidget(caption(QStringLiteral("PAYMENT SUMMARY")));

    auto* lines = new QGridLayout;
    lines->setHorizontalSpacing(8);
    lines->setVerticalSpacing(8);
    // Both sums start at zero and grow with each line, so without lines the table is only the
    // divider and a total row.
    qint64 charged = 0;
    qint64 balance = 0;
    int row = 0;
    for (const PaymentDetailsLine& line : data.lines) {
        addSummaryRow(lines, row++, receiptLineLabel(line),
                      {line.chargeAmountMinorUnits, line.paidToDateMinorUnits, line.chargeBalanceMinorUnits()}, false);
        charged += line.chargeAmountMinorUnits;
        balance += line.chargeBalanceMinorUnits();
    }
    // `row` runs on from the loop: two charges fill rows 0 and 1, the divider takes row 2 across
    // all four columns, and the total goes into row 3.
    lines->addWidget(divider(), row++, 0, 1, 4);
    addSummaryRow(lines, row, QStringLiteral("TOTAL"), {charged, data.totalAllocatedMinorUnits(), balance}, true);
    // The stretches add up to 9, so of 900 pixels to share out the name gets about 300 and each
    // amount about 200.
    lines->setColumnStretch(0, 3);
    for (int column = 1; column <= 3; ++column)
        lines->setColumnStretch(column, 2);
    layout->addLayout(lines);

    // Any value other than zero is shown; a payment fully taken up by charges has no such row.
    if (data.unallocatedMinorUnits() != 0)
        addDetailRow(layout, QStringLiteral("Unallocated / Tenant Credit"), money(data.unallocatedMinorUnits()),
                     QStringLiteral("unallocatedValue"));
    addDetailRow(layout, QStringLiteral("Remaining Due"), money(data.remainingDueMinorUnits()),
                 QStringLiteral("remainingDueValue"));
    return card;
}

} // namespace

// Without a `downloadReceipt` function the screen saves through downloadReceiptPdf(), so
// m_downloadReceipt is always set. `loader` may be null; resolvedLoader() then finds one.
PaymentDetailsScreen::PaymentDetailsScreen(Payment payment, ReceiptSaver downloadReceipt,
                                           std::shared_ptr<PaymentDetailsLoader> loader,
                                           std::optional<PaymentDetailsData> initialDetails, QWidget* parent)
    : Page(parent)
    , m_payment(std::move(payment))
    , m_downloadReceipt(downloadReceipt ? std::move(downloadReceipt) : ReceiptSaver(&downloadReceiptPdf))
    , m_loader(std::move(loader))
{
    setObjectName(QStringLiteral("paymentDetailsScreen"));
    // Has to come before the branches below, as both end in showStatus(), which uses m_view.
    m_view = buildPushedPageFrame(*this, QStringLiteral("Payment Details"));

    // Details passed in are shown at once without a read. They are moved into m_details before the
    // state is set to loaded, because showStatus() dereferences m_details in that state.
    if (initialDetails) {
        m_details = std::move(initialDetails);
        m_load.setLoaded();
        showStatus();
    } else {
        load();
    }
}

PaymentDetailsScreen::~PaymentDetailsScreen() = default;

// Prefers the loader given to the constructor, else asks the shared repositories for one. The
// result can be null, which load() handles.
std::shared_ptr<PaymentDetailsLoader> PaymentDetailsScreen::resolvedLoader() const
{
    if (m_loader)
        return m_loader;
    return TenancyLedgerRepositories::sharedDetailsLoader(TenancyLedgerRepositories::create());
}

// Reads the details and shows the outcome. Each read has a number from m_load.start(), and after
// the wait only the latest one may change the state, so a slow earlier read cannot overwrite the
// result of a later one.
ScopedTask<> PaymentDetailsScreen::load()
{
    const int read = m_load.start();
    showStatus();
    const std::shared_ptr<PaymentDetailsLoader> loader = resolvedLoader();
    // With no loader there is nothing to wait for, so the failure is shown directly and the task
    // ends.
    if (!loader) {
        m_load.setFailed(QString::fromUtf8(kNotStartedMessage));
        showStatus();
        co_return;
    }
    QString failure;
    try {
        PaymentDetailsData data = co_await loader->load(m_payment);
        // Overtaken while waiting: leave without touching the state or the details, which now
        // belong to the later read.
        if (!m_load.isLatest(read))
            co_return;
        m_details = std::move(data);
        m_load.setLoaded();
        showStatus();
        co_return;
    } catch (const NoReceiptForPaymentException& noReceipt) {
        // This exception's own text is shown to the user and nothing is logged. Other exceptions
        // are logged and shown as a general message.
        failure = QString::fromUtf8(noReceipt.what());
    } catch (...) {
        logCaught("Loading a payment's details");
        failure = QString::fromUtf8(kLoadFailedMessage);
    }
    // The same check for a read that failed, so that a late failure does not replace the details a
    // newer read has shown.
    if (!m_load.isLatest(read))
        co_return;
    m_load.setFailed(failure);
    showStatus();
}

// The single place that maps the state to the view. It builds the content anew each time the state
// is loaded, so widgets from an earlier build must not be relied on afterwards.
void PaymentDetailsScreen::showStatus()
{
    switch (m_load.status()) {
    case LoadStatus::loading:
        m_view->showLoading();
        break;
    case LoadStatus::error:
        // An error without text still gets a sentence, so the page is not left blank.
        m_view->showEmpty(QStringLiteral("receipt_long"),
                          m_load.errorText().isEmpty() ? QStringLiteral("Something went wrong.") : m_load.errorText());
        break;
    case LoadStatus::loaded:
        m_view->setContent(buildContent(*m_details));
        m_view->showContent();
        break;
    }
}

// Builds the whole column and returns it without a parent; showStatus() hands it to the view. It
// also points m_download at the new button, which downloadPdf() needs to show that it is busy.
QWidget* PaymentDetailsScreen::buildContent(const PaymentDetailsData& data)
{
    auto* column = new MaxWidthColumn(720);
    column->setObjectName(QStringLiteral("paymentDetailsContent"));
    QVBoxLayout* cards = column->columnLayout();

    auto* details = new AppCard;
    details->setObjectName(QStringLiteral("detailsCard"));
    QVBoxLayout* detailsLayout = details->contentLayout();
    detailsLayout->setSpacing(10);
    auto* header = new QHBoxLayout;
    header->addWidget(caption(QStringLiteral("PAYMENT DETAILS")), 1);
    // Amounts are whole minor units, so below 1 means nothing is left: 0 shows as paid, a single
    // paisa still due as partial.
    header->addWidget(statusChip(data.remainingDueMinorUnits() < 1));
    detailsLayout->addLayout(header);
    detailsLayout->addSpacing(4);
    detailsLayout->addWidget(caption(QStringLiteral("TOTAL RECEIVED")));
    QLabel* total = label(money(data.payment.amountMinorUnits), AppColors::ink, 2.2, QFont::Bold);
    total->setObjectName(QStringLiteral("totalReceived"));
    total->setTextInteractionFlags(Qt::TextSelectableByMouse);
    detailsLayout->addWidget(total);
    detailsLayout->addWidget(divider());
    // Empty when the charges share no one period; the row then says so instead of naming one of
    // them.
    const std::optional<BillingPeriod> period = data.commonPeriod();
    addDetailRow(detailsLayout, QStringLiteral("Billing Period"),
                 period ? formatBillingPeriod(*period) : QStringLiteral("Multiple billing periods"),
                 QStringLiteral("billingPeriodValue"));
    addDetailRow(detailsLayout, QStringLiteral("Paid On"), formatReceiptDate(data.payment.paidAt),
                 QStringLiteral("paidOnValue"));
    addDetailRow(detailsLayout, QStringLiteral("Payment Method"), receiptMethodLabel(data.payment.method),
                 QStringLiteral("methodValue"));
    addDetailRow(detailsLayout, QStringLiteral("Receipt No."), data.snapshot.receiptNumber,
                 QStringLiteral("receiptNumberValue"));
    cards->addWidget(details);

    auto* tenant = new AppCard;
    tenant->setObjectName(QStringLiteral("tenantCard"));
    tenant->contentLayout()->setSpacing(4);
    QLabel* tenantName = label(data.snapshot.tenantName, AppColors::ink, 1.15, QFont::DemiBold);
    tenantName->setObjectName(QStringLiteral("tenantName"));
    tenantName->setWordWrap(true);
    tenant->contentLayout()->addWidget(tenantName);
    QLabel* place =
        label(data.snapshot.propertyName + QStringLiteral(" · ") + data.snapshot.unitLabel, AppColors::muted);
    place->setObjectName(QStringLiteral("tenantPlace"));
    place->setWordWrap(true);
    tenant->contentLayout()->addWidget(place);
    cards->addWidget(tenant);

    for (const PaymentDetailsLine& line : data.lines)
        cards->addWidget(chargeCard(line));

    cards->addWidget(summaryCard(data));

    m_download = new AppButton(QStringLiteral("Download PDF"));
    m_download->setObjectName(QStringLiteral("downloadPdfButton"));
    m_download->setSymbol(QStringLiteral("picture_as_pdf"));
    m_download->setFullWidth(true);
    // If the content is rebuilt during a download, the new button starts out busy like the one it
    // replaces.
    m_download->setBusy(m_downloading);
    m_download->setAction([this] { startDownload(); });
    auto* buttonRow = new QHBoxLayout;
    // The button is inset on both sides by the width the cards use for their shadow.
    buttonRow->setContentsMargins(AppCard::kShadow, 0, AppCard::kShadow, 0);
    buttonRow->addWidget(m_download);
    cards->addLayout(buttonRow);
    cards->addStretch(1);
    return column;
}

// A plain function for the button's action, which starts the coroutine through startOnce().
void PaymentDetailsScreen::startDownload()
{
    startOnce<&PaymentDetailsScreen::downloadPdf>(*this);
}

// Makes the PDF, saves it and reports the result. Failures are caught here, so every path after
// the guard reaches the lines that end the busy state.
ScopedTask<> PaymentDetailsScreen::downloadPdf()
{
    // Nothing to print yet, or a download is already running.
    if (!m_details || m_downloading)
        co_return;
    // Set before the first wait, so that a second press during the download ends at the check
    // above.
    m_downloading = true;
    if (m_download)
        m_download->setBusy(true);
    // Copies, because the members could change while this coroutine waits; the PDF and its file
    // name then come from the same data.
    const PaymentDetailsData data = *m_details;
    const ReceiptSaver save = m_downloadReceipt;
    std::optional<QString> notice;
    try {
        QByteArray bytes = co_await generateReceiptPdf(data);
        const QString fileName = data.snapshot.receiptNumber + QStringLiteral(".pdf");
        // The bytes are moved into the saver and are not needed afterwards.
        const ReceiptDownloadResult result = co_await save(std::move(bytes), fileName);
        // Any other outcome leaves `notice` empty, so the download then ends without a message.
        if (result.outcome == ReceiptDownloadOutcome::saved)
            notice = QString::fromUtf8(kSavedMessage);
    } catch (const FileWriteError& error) {
        // A write error brings its own message for the user. It needs its own handler ahead of the
        // general one, which would otherwise replace that message with the standard text.
        logCaught("Saving a receipt");
        notice = error.message();
    } catch (...) {
        logCaught("Writing a receipt");
        notice = QString::fromUtf8(kDownloadFailedMessage);
    }
    m_downloading = false;
    // Asks m_download again instead of keeping the pointer from before the wait, since the button
    // may have been replaced by a rebuild.
    if (m_download)
        m_download->setBusy(false);
    // Shown last, when the button is already usable again.
    if (notice)
        showSnackBar(*notice);
}
