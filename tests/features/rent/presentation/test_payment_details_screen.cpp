// The payment details page with details handed in by its opener (no back end): what each card
// shows, and the receipt download through a save function the test answers or the save dialog.

#include "features/rent/domain/receipt_formatting.h"
#include "features/rent/presentation/payment_details_screen.h"

#include "core/widgets/app_button.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/spinner.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"

#include "support/answering_file_dialogs.h"
#include "support/full_disk.h"
#include "support/ledger_fixtures.h"

#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroSignal>

#include <stdexcept>

namespace {

// What the test's save function answers, and what it was given.
class SaveGate : public QObject {
    Q_OBJECT
public:
    ReceiptDownloadOutcome outcome = ReceiptDownloadOutcome::saved;
    // Takes precedence over `outcome`: the save throws and returns no result.
    bool fail = false;
    // Keeps the save suspended until release(), so that a test can act while a download is under
    // way.
    bool hold = false;
    // Raised before any suspension, so a test can wait for 1 to know that the save has begun.
    int calls = 0;
    QString name;
    QByteArray bytes;

    // The signal is not remembered: released before the save waits for it, it would be lost and
    // the save would stay suspended. Tests therefore wait for `calls` to reach 1 first.
    void release() { Q_EMIT released(); }

Q_SIGNALS:
    void released();
};

// fakeSave is a plain function with no state of its own, so it finds the current test's gate here.
// init() sets it and cleanup() clears it.
SaveGate* gate = nullptr;

// Stands in for the page's saver. Both parameters are taken by value because a coroutine can be
// suspended after its caller's arguments are gone.
QCoro::Task<ReceiptDownloadResult> fakeSave(QByteArray pdfBytes, QString suggestedFileName)
{
    // Keeps the gate it started with, so a save that resumes later does not read the global again.
    SaveGate* g = gate;
    ++g->calls;
    g->name = suggestedFileName;
    g->bytes = pdfBytes;
    if (g->hold)
        co_await qCoro(g, &SaveGate::released);
    // Checked after the wait, so a held save can fail too. The exception travels through the task
    // to whoever awaits it, which is how the page learns of the failure.
    if (g->fail)
        throw std::runtime_error("disk full");
    co_return ReceiptDownloadResult{g->outcome};
}

// Amounts are in paise. The method and the date are fixed, and the header expectations "Bank
// Transfer" and "07/03/2025" come from them.
Payment payment(qint64 amount)
{
    Payment p;
    p.id = QStringLiteral("pay-1");
    p.workspaceId = QStringLiteral("ws");
    p.tenancyId = QStringLiteral("tn");
    p.amountMinorUnits = amount;
    p.method = PaymentMethod::bank;
    p.paidAt = QDateTime(QDate(2025, 3, 7), QTime(18, 30));
    return p;
}

// `allocated` is what this payment gave to the charge, while `paidToDate` counts earlier payments
// as well; the page shows the two in different places.
PaymentDetailsLine rentLine(qint64 allocated, qint64 amount, qint64 paidToDate, std::optional<QDate> due)
{
    return fixtures::rentDetailsLine(allocated, amount, paidToDate, due);
}

// The default figures agree with each other: 1320.5 - 1200.5 = 120 units at ₹8.50 make ₹1,020, and
// a fixed charge of ₹50 brings the bill to ₹1,070. The amounts do not follow the arguments, so
// another rate or fixed charge changes which rows appear but not the bill.
PaymentDetailsLine utilityLine(const QString& mode, std::optional<qint64> rate, std::optional<qint64> fixedCharge,
                               const BillingPeriod& period = {QDate(2025, 3, 1), QDate(2025, 3, 31)})
{
    PaymentDetailsLine line;
    line.chargeType = PayableChargeType::utility;
    line.allocatedMinorUnits = 107000;
    line.chargeAmountMinorUnits = 107000;
    line.paidToDateMinorUnits = 107000;
    line.period = period;
    line.utilityLabel = QStringLiteral("Electricity");
    line.billingModeLabel = mode;
    // Readings are set for every billing mode, also for a fixed bill, so a test can show that the
    // page leaves them out by choice and not for want of data.
    line.previousReadingMilliUnits = 1200500;
    line.currentReadingMilliUnits = 1320500;
    line.rateMinorUnits = rate;
    line.fixedChargeMinorUnits = fixedCharge;
    return line;
}

// The payment's amount is independent of its lines: whatever the lines do not allocate is shown as
// unallocated. The receipt number given here also becomes the suggested file name.
PaymentDetailsData details(qint64 amount, QList<PaymentDetailsLine> lines)
{
    PaymentDetailsData data;
    data.payment = payment(amount);
    data.snapshot = PaymentReceiptSnapshot{QStringLiteral("RCPT-7"), QStringLiteral("Asha Rao"),
                                           QStringLiteral("Lake View"), QStringLiteral("A-101")};
    data.lines = std::move(lines);
    return data;
}

QString textOf(QWidget* root, const QString& objectName)
{
    auto* label = root->findChild<QLabel*>(objectName);
    return label ? label->text() : QStringLiteral("<none>");
}

// Every label's text under `root`, in creation order.
QStringList texts(QWidget* root)
{
    QStringList all;
    for (QLabel* label : root->findChildren<QLabel*>())
        all.append(label->text());
    return all;
}

// Cards sharing an object name are told apart by index. An index past the end gives null, so a
// caller that reads from the result must expect the card to exist.
QWidget* card(QWidget* root, const QString& objectName, int index = 0)
{
    const QList<QWidget*> cards = root->findChildren<QWidget*>(objectName);
    return index < cards.size() ? cards[index] : nullptr;
}

} // namespace

class TestPaymentDetailsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Runs once before all tests. The switch is static, so it holds for each window made later.
    void initTestCase() { Spinner::setAnimationsEnabled(false); }

    // Runs before each test and each data row, so gate settings, pages and snack bars do not carry
    // over from one to the next.
    void init()
    {
        m_gate = std::make_unique<SaveGate>();
        gate = m_gate.get();
        m_window = std::make_unique<WindowLayers>();
        m_window->resize(900, 800);
        // An empty page at the bottom gives popUntilFirst() something to return to when a test
        // closes the details page.
        m_window->navigator()->setHome(new QWidget);
        m_window->show();
    }

    void cleanup()
    {
        // The window goes first because its page may still have a save under way that uses the
        // gate; the global pointer is cleared before the gate itself is destroyed.
        m_window.reset();
        gate = nullptr;
        m_gate.reset();
    }

    void preloadedDetailsShowWithoutARequest()
    {
        // A charge partly paid earlier and finished now, and an electricity bill of the same month.
        PaymentDetailsScreen* screen = open(details(
            1200000, {rentLine(1000000, 1500000, 1500000, QDate(2025, 3, 5)), utilityLine("Metered", 850, 5000)}));

        // Checked straight after opening, with no waiting: details that are handed in must be on
        // the page at once.
        QCOMPARE(screen->loadStatus(), PaymentDetailsScreen::LoadStatus::loaded);
        QCOMPARE(screen->stateView()->state(), LoadStateView::State::content);
        QCOMPARE(textOf(screen, "statusChip"), QStringLiteral("PAID ✓"));
        QCOMPARE(textOf(screen, "totalReceived"), QStringLiteral("₹12,000.00"));
        // The rent due on 5 March and the bill for 1 to 31 March fall in the same month, so the
        // header can name one period.
        QCOMPARE(textOf(screen, "billingPeriodValue"), QStringLiteral("01/03/2025 - 31/03/2025"));
        QCOMPARE(textOf(screen, "paidOnValue"), QStringLiteral("07/03/2025"));
        QCOMPARE(textOf(screen, "methodValue"), QStringLiteral("Bank Transfer"));
        QCOMPARE(textOf(screen, "receiptNumberValue"), QStringLiteral("RCPT-7"));
        QCOMPARE(textOf(screen, "tenantName"), QStringLiteral("Asha Rao"));
        QCOMPARE(textOf(screen, "tenantPlace"), QStringLiteral("Lake View · A-101"));

        QCOMPARE(screen->findChildren<QWidget*>("chargeCard").size(), 2);
        // The card gives the charge's standing and not this payment's share: ₹15,000.00 is paid to
        // date, though this payment gave only ₹10,000.00 of it.
        QCOMPARE(texts(card(screen, "chargeCard", 0)),
                 QStringList({"RENT", "March 2025", "PAID ✓", "Monthly Rent", "₹15,000.00", "Paid", "₹15,000.00",
                              "Balance", "₹0.00"}));
        // Consumption is worked out from the readings, 1320.5 - 1200.5 = 120, and the rate and the
        // fixed charge get rows of their own because both are set and the bill is metered.
        QCOMPARE(texts(card(screen, "chargeCard", 1)), QStringList({"ELECTRICITY",
                                                                    "Electricity",
                                                                    "PAID ✓",
                                                                    "Billing Period",
                                                                    "01/03/2025 - 31/03/2025",
                                                                    "Previous Reading",
                                                                    "1200.5",
                                                                    "Current Reading",
                                                                    "1320.5",
                                                                    "Consumption",
                                                                    "120 units",
                                                                    "Rate",
                                                                    "₹8.50 / unit",
                                                                    "Fixed Charge",
                                                                    "₹50.00",
                                                                    "Bill Amount",
                                                                    "₹1,070.00",
                                                                    "Paid",
                                                                    "₹1,070.00",
                                                                    "Balance",
                                                                    "₹0.00"}));

        // The TOTAL row's middle figure is what this payment allocated, not the paid-to-date sum.
        QWidget* summary = card(screen, "summaryCard");
        // Charges add up to 15,000 + 1,070 = 16,070 and this payment's allocations to 10,000 +
        // 1,070 = 11,070. Of the ₹12,000 received, 930 is left as credit.
        QCOMPARE(texts(summary),
                 QStringList({"PAYMENT SUMMARY", "Rent", "₹15,000.00", "₹15,000.00", "₹0.00", "Electricity",
                              "₹1,070.00", "₹1,070.00", "₹0.00", "TOTAL", "₹16,070.00", "₹11,070.00", "₹0.00",
                              "Unallocated / Tenant Credit", "₹930.00", "Remaining Due", "₹0.00"}));
        // Ends the test here if there is no button, before the next line uses the pointer.
        QVERIFY(screen->downloadButton() != nullptr);
        QCOMPARE(screen->downloadButton()->text(), QStringLiteral("Download PDF"));
    }

    // A first part-period's charge is not a month's: it is named as such, with its dates.
    void firstPartPeriodIsNamedWithItsDates()
    {
        PaymentDetailsLine partPeriod = rentLine(967742, 967742, 967742, QDate(2025, 10, 16));
        // This flag changes the wording: "First part-period" in place of the month, and
        // "Part-Period Rent" in place of "Monthly Rent".
        partPeriod.firstPartPeriod = true;
        // The period runs across the end of a month, so it has to be given; the due date's month
        // would not yield these dates.
        partPeriod.period = BillingPeriod{QDate(2025, 10, 16), QDate(2025, 11, 4)};
        PaymentDetailsScreen* screen = open(details(967742, {partPeriod}));
        QCOMPARE(texts(card(screen, "chargeCard")),
                 QStringList({"RENT", "First part-period", "PAID ✓", "Billing Period", "16/10/2025 - 04/11/2025",
                              "Part-Period Rent", "₹9,677.42", "Paid", "₹9,677.42", "Balance", "₹0.00"}));
        QCOMPARE(textOf(screen, "billingPeriodValue"), QStringLiteral("16/10/2025 - 04/11/2025"));
        // The formatting function puts the name and the dates into one string, where the card
        // shows them in separate labels.
        QCOMPARE(rentLinePeriodText(partPeriod), QStringLiteral("First part-period 16/10/2025 - 04/11/2025"));
    }

    void headerAndSummary_data()
    {
        QTest::addColumn<PaymentDetailsData>("data");
        QTest::addColumn<QString>("chip");
        QTest::addColumn<QString>("period");
        QTest::addColumn<QStringList>("totals");
        QTest::addColumn<QString>("unallocated");
        QTest::addColumn<QString>("remaining");

        // With no lines the totals and the balance are 0, so the chip says paid and the whole
        // amount is unallocated. The header also says "Multiple billing periods" here, since there
        // is no single period to name.
        QTest::newRow("wholly unallocated")
            << details(250000, {}) << "PAID ✓"
            << "Multiple billing periods" << QStringList({"₹0.00", "₹0.00", "₹0.00"}) << "₹2,500.00"
            << "₹0.00";
        // 15,000 - 5,000 leaves 10,000 due, hence the partial chip. The payment is fully
        // allocated, so the unallocated row is missing altogether rather than showing 0.
        QTest::newRow("partly paid") << details(500000, {rentLine(500000, 1500000, 500000, QDate(2025, 3, 5))})
                                     << "PARTIAL"
                                     << "01/03/2025 - 31/03/2025"
                                     << QStringList({"₹15,000.00", "₹5,000.00", "₹10,000.00"}) << "<none>"
                                     << "₹10,000.00";
        // Both charges are fully paid, but they are due in March and April, so the header cannot
        // give one date range.
        QTest::newRow("two months") << details(2000000, {rentLine(1000000, 1000000, 1000000, QDate(2025, 3, 5)),
                                                         rentLine(1000000, 1000000, 1000000, QDate(2025, 4, 5))})
                                    << "PAID ✓"
                                    << "Multiple billing periods" << QStringList({"₹20,000.00", "₹20,000.00", "₹0.00"})
                                    << "<none>"
                                    << "₹0.00";
        // Paid to date above the charge: a negative balance, which counts as paid.
        QTest::newRow("overpaid") << details(600000, {rentLine(600000, 500000, 600000, QDate(2025, 3, 5))}) << "PAID ✓"
                                  << "01/03/2025 - 31/03/2025" << QStringList({"₹5,000.00", "₹6,000.00", "-₹1,000.00"})
                                  << "<none>"
                                  << "-₹1,000.00";
    }
    void headerAndSummary()
    {
        QFETCH(PaymentDetailsData, data);
        QFETCH(QString, chip);
        QFETCH(QString, period);
        QFETCH(QStringList, totals);
        QFETCH(QString, unallocated);
        QFETCH(QString, remaining);
        PaymentDetailsScreen* screen = open(data);
        // The search starts at the details card because the charge cards show a status of their
        // own.
        QCOMPARE(textOf(card(screen, "detailsCard"), "statusChip"), chip);
        QCOMPARE(textOf(screen, "billingPeriodValue"), period);
        QStringList shownTotals;
        // The three cells of the TOTAL row share one object name and are collected in order:
        // charged, allocated, balance.
        for (QLabel* label : card(screen, "summaryCard")->findChildren<QLabel*>("summaryTotal"))
            shownTotals.append(label->text());
        QCOMPARE(shownTotals, totals);
        QCOMPARE(textOf(screen, "unallocatedValue"), unallocated);
        QCOMPARE(textOf(screen, "remainingDueValue"), remaining);
    }

    void utilityRows_data()
    {
        QTest::addColumn<PaymentDetailsLine>("line");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        // Without a rate the whole metered part is left out, including readings and a fixed charge
        // that the line does hold.
        QTest::newRow("metered without a rate")
            << utilityLine("Metered", std::nullopt, 5000) << QStringList({"Billing Period", "Bill Amount"})
            << QStringList({"Previous Reading", "Consumption", "Rate", "Fixed Charge", "Billing Method"});
        // A fixed charge of 0 gets no row, while the readings and the rate stay.
        QTest::newRow("metered, fixed charge 0")
            << utilityLine("Metered", 850, 0) << QStringList({"Previous Reading", "Rate"})
            << QStringList({"Fixed Charge", "Billing Method"});
        // A fixed bill names its method instead. Its 30000 does not appear as a "Fixed Charge"
        // row, which belongs to metered bills.
        QTest::newRow("fixed") << utilityLine("Fixed", std::nullopt, 30000)
                               << QStringList({"Billing Period", "Billing Method", "Fixed"})
                               << QStringList({"Previous Reading", "Rate", "Fixed Charge"});
    }
    void utilityRows()
    {
        QFETCH(PaymentDetailsLine, line);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        PaymentDetailsScreen* screen = open(details(107000, {line}));
        // The checks below look for whole label texts, so "Fixed" and "Fixed Charge" are told
        // apart and neither can pass for the other.
        const QStringList shown = texts(card(screen, "chargeCard"));
        for (const QString& text : present)
            QVERIFY2(shown.contains(text), qPrintable(text));
        for (const QString& text : absent)
            QVERIFY2(!shown.contains(text), qPrintable(text));
    }

    void withoutABackEndItAsksToWait()
    {
        // Only the payment is passed, so the page would have to load its lines and has nothing to
        // load them from.
        auto screen = std::make_unique<PaymentDetailsScreen>(payment(100), &fakeSave);
        QCOMPARE(screen->loadStatus(), PaymentDetailsScreen::LoadStatus::error);
        // The status is an error, but the view shows its empty state with a message asking the
        // user to wait.
        QCOMPARE(screen->stateView()->state(), LoadStateView::State::empty);
        QCOMPARE(screen->stateView()->emptyState()->message(),
                 QStringLiteral("Still connecting. Please try again in a moment."));
        QCOMPARE(screen->stateView()->emptyState()->symbol(), QStringLiteral("receipt_long"));
    }

    void downloadOutcomes_data()
    {
        // Carried as an int and turned back into the enum when the row is run.
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("notice");
        QTest::newRow("saved") << int(ReceiptDownloadOutcome::saved) << false << "Receipt saved successfully.";
        // Cancelling is the user's own choice, so no message is expected.
        QTest::newRow("cancelled") << int(ReceiptDownloadOutcome::cancelled) << false << "";
        // The outcome in this row has no effect, because the save throws before returning it.
        QTest::newRow("write failed") << int(ReceiptDownloadOutcome::saved) << true
                                      << "Could not generate the receipt. Please try again.";
    }
    void downloadOutcomes()
    {
        QFETCH(int, outcome);
        QFETCH(bool, fail);
        QFETCH(QString, notice);
        // Set before the click, since the save reads the gate when it is called.
        gate->outcome = ReceiptDownloadOutcome(outcome);
        gate->fail = fail;
        PaymentDetailsScreen* screen = open(details(100000, {}));
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        // Waiting runs the event loop, which the download needs to go on. The page must already
        // count as downloading when the click returns, or this would pass before the save was
        // called.
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isDownloading(), 30000);
        QCOMPARE(gate->calls, 1);
        QCOMPARE(gate->name, QStringLiteral("RCPT-7.pdf"));
        // The page hands its saver finished PDF bytes, so the document is really made even though
        // the saving is faked.
        QVERIFY(gate->bytes.startsWith("%PDF"));
        // The button must be usable again after each of the three outcomes, the failure included.
        QVERIFY(!screen->downloadButton()->isBusy());
        SnackBarHost* snacks = m_window->snackBars();
        // The text is read only while a message is showing; otherwise an empty string takes its
        // place, to match the cancelled row.
        QCOMPARE(snacks->isShowingMessage() ? snacks->currentText() : QString(), notice);
        // A failed download is told in the snack bar and must not turn the loaded page into an
        // error page.
        QCOMPARE(screen->loadStatus(), PaymentDetailsScreen::LoadStatus::loaded);
    }

    void aSecondPressDuringADownloadIsIgnored()
    {
        gate->hold = true;
        PaymentDetailsScreen* screen = open(details(100000, {}));
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        // From here the first download is suspended inside the save, so the second click is
        // certain to fall in the middle of it.
        QTRY_COMPARE_WITH_TIMEOUT(gate->calls, 1, 30000);
        QVERIFY(screen->isDownloading());
        QVERIFY(screen->downloadButton()->isBusy());
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isDownloading(), 30000);
        // Counted after the download has ended; a second one that had been let through would make
        // this 2.
        QCOMPARE(gate->calls, 1);
        QCOMPARE(m_window->snackBars()->currentText(), QStringLiteral("Receipt saved successfully."));
    }

    void closingThePageDuringADownloadLeavesItAlone()
    {
        gate->hold = true;
        // Becomes null when the page is destroyed, so the test can watch for that without touching
        // a deleted object.
        QPointer<PaymentDetailsScreen> screen = open(details(100000, {}));
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(gate->calls, 1, 30000);
        // The page is closed while its save is suspended, and the save is released only
        // afterwards, so the download ends with its page already closed.
        m_window->navigator()->popUntilFirst();
        gate->release();
        QTRY_VERIFY_WITH_TIMEOUT(screen.isNull(), 30000);
        // The held save does report success, but nobody is on the page any more, so no message may
        // appear over the page beneath.
        QVERIFY(!m_window->snackBars()->isShowingMessage());
    }

    void withoutASaverOfItsOwnTheReceiptGoesThroughTheSaveDialog()
    {
        auto dialogs = std::make_shared<AnsweringDialogs>();
        // The dialogs are shared by the whole program, so the test puts its own in place for the
        // download and takes them out again before checking.
        FileDialogs::setCurrent(dialogs);
        QTemporaryDir dir;
        // The answer differs from the proposed name RCPT-7.pdf, so finding the file here shows
        // that the page follows the dialog's answer.
        dialogs->answer = dir.filePath(QStringLiteral("receipt.pdf"));
        PaymentDetailsScreen* screen = openSavingThroughTheDialog(details(100000, {}));
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isDownloading(), 30000);
        FileDialogs::setCurrent(nullptr);
        QCOMPARE(dialogs->proposed, QStringList({QStringLiteral("RCPT-7.pdf")}));
        // The file is read back from disk, because fakeSave and its record of the bytes play no
        // part in this test.
        QFile file(*dialogs->answer);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().startsWith("%PDF"));
        QCOMPARE(m_window->snackBars()->currentText(), QStringLiteral("Receipt saved successfully."));
    }

    // Onto a disk that fills up as the receipt is saved: the snack bar says why, and the receipt
    // saved there before stays as it was.
    void aFullDiskKeepsTheEarlierReceiptAndSaysWhy()
    {
        FullDiskSave save(QStringLiteral("RCPT-7.pdf"), "%PDF-1.5 the receipt saved last week", 8192);
        // Without the prepared disk the rest would prove nothing, so the test stops here.
        QVERIFY(save.disk.isReady());
        PaymentDetailsScreen* screen = openSavingThroughTheDialog(details(100000, {}));
        QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isDownloading(), 30000);
        // Let go only after the download has ended, so the disk is still under the test's control
        // throughout the save.
        save.disk.release();
        QCOMPARE(save.dialogs->proposed.size(), 1);
        // A full disk gets its own explanation, unlike the general "Could not generate the
        // receipt" shown when fakeSave throws.
        QCOMPARE(m_window->snackBars()->currentText(), save.disk.refusalSentence());
        QCOMPARE(save.changeToTheEarlierFile(), QString());
    }

private:
    // Opens the page on the window's navigator and uses fakeSave unless told otherwise. The
    // pointer returned does not own the page: it is valid until the page is popped or cleanup()
    // destroys the window.
    PaymentDetailsScreen* open(PaymentDetailsData data, PaymentDetailsScreen::ReceiptSaver save = &fakeSave)
    {
        auto screen = std::make_unique<PaymentDetailsScreen>(data.payment, std::move(save), nullptr, std::move(data));
        // Taken before the move below, which leaves `screen` empty.
        PaymentDetailsScreen* shown = screen.get();
        m_window->navigator()->push<bool>(std::move(screen));
        return shown;
    }

    // Without a saver of its own the page saves through the save dialog.
    PaymentDetailsScreen* openSavingThroughTheDialog(PaymentDetailsData data)
    {
        // The empty saver has to be passed explicitly, since leaving it out would select fakeSave.
        return open(std::move(data), PaymentDetailsScreen::ReceiptSaver{});
    }

    // Declared before the window so that it is destroyed after it, the same order that cleanup()
    // follows.
    std::unique_ptr<SaveGate> m_gate;
    std::unique_ptr<WindowLayers> m_window;
};

// Real widgets are shown and clicked, so this needs a full application object and not the GUI-less
// main.
QTEST_MAIN(TestPaymentDetailsScreen)
#include "test_payment_details_screen.moc"
