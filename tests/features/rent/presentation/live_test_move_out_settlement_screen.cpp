// The move-out settlement page against the local back end: figures, deposit allocation, a refused
// and a completed settlement, the result view and its statement.

#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/load_state_view.h"
#include "features/rent/presentation/add_other_charge_dialog.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"
#include "platform/files/file_writer.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/repositories/supabase_other_charge_repository.h"
#include "production/supabase/repositories/supabase_payment_repository.h"
#include "production/supabase/repositories/supabase_rent_charge_repository.h"
#include "production/supabase/repositories/supabase_security_deposit_repository.h"
#include "production/supabase/supabase_initializer.h"

#include "support/answering_file_dialogs.h"
#include "support/await_task.h"
#include "support/full_disk.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"
#include "support/page_test_window.h"
#include "support/pdf_inspection.h"
#include "support/program_clock.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

constexpr int kTimeout = 30000;

QCoro::Task<std::optional<bool>> resultOf(Completer<bool> completer)
{
    co_return co_await completer;
}

// Stands in for the add-charge dialog: submits one charge as if the user had typed it.
QCoro::Task<std::optional<OtherCharge>> addBrokenTap(Page&, MoveOutSettlementScreen::OtherChargeSubmit submit)
{
    co_return co_await submit(25000, Clock::today(), QStringLiteral("Broken tap"));
}

QStringList rowTexts(QWidget* card)
{
    QStringList rows;
    for (QWidget* row : card->findChildren<QWidget*>(QStringLiteral("lineRow"))) {
        if (!row->isVisibleTo(card))
            continue;
        rows.append(row->findChild<QLabel*>(QStringLiteral("lineLabel"))->text() + QStringLiteral(" | ") +
                    row->findChild<QLabel*>(QStringLiteral("lineAmount"))->text());
    }
    return rows;
}

} // namespace

class LiveTestMoveOutSettlementScreen : public QObject {
    Q_OBJECT

    LiveSignIn::Owner m_owner;
    QDate m_moveOut;
    std::optional<ClockOverride> m_clock;
    std::unique_ptr<WindowLayers> m_layers;

    // Pushes the page for the tenancy and waits for its first load with the move-out date picked.
    MoveOutSettlementScreen* open(const LedgerSeed::Tenancy& tenancy, Completer<bool>* result = nullptr)
    {
        auto page = std::make_unique<MoveOutSettlementScreen>(m_owner.workspaceId, LedgerSeed::tenantOf(tenancy));
        MoveOutSettlementScreen* screen = page.get();
        Completer<bool> completer = m_layers->navigator()->push<bool>(std::move(page));
        if (result)
            *result = completer;
        screen->pickMoveOutDate(m_moveOut);
        return screen;
    }

    void confirmInDialog()
    {
        ConfirmDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = m_layers->findChild<ConfirmDialog*>()) != nullptr, kTimeout);
        QCOMPARE(dialog->title(), QStringLiteral("Confirm this settlement?"));
        for (AppButton* button : dialog->findChildren<AppButton*>()) {
            if (button->text() == QStringLiteral("Confirm Settlement"))
                button->click();
        }
    }

    // Presses "Download Statement" and waits until the download has ended.
    void pressDownload(MoveOutSettlementScreen* screen)
    {
        shownChild<AppButton>(screen, QStringLiteral("downloadStatementButton"))->click();
        QVERIFY(screen->isDownloading());
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isDownloading(), kTimeout);
    }

    // A tenancy from a month before the move-out, due on the 1st, whose rent of the move-out's cycle
    // is paid in full on the move-out day: all but the one day's rent is paid ahead.
    LedgerSeed::Tenancy tenancyPaidAhead(qint64 rent)
    {
        SupabaseClient& client = SupabaseInitializer::client();
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_moveOut.addMonths(-1), rent, 1);
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        const RentCharge current =
            awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, rent, m_moveOut));
        awaitTask(payments.recordPaymentWithAllocations(m_owner.workspaceId, tenancy.tenancyId, rent,
                                                        PaymentMethod::upi, QDateTime(m_moveOut, QTime(9, 0)),
                                                        std::nullopt, {{PayableChargeType::rent, current.id, rent}}));
        return tenancy;
    }

    // Downloads the statement to `target`, as the save dialog answers, and reads it back.
    PdfInspection::Document savedStatement(MoveOutSettlementScreen* screen, AnsweringDialogs& dialogs,
                                           const QString& target)
    {
        dialogs.answer = target;
        pressDownload(screen);
        [&] { QCOMPARE(screen->downloadError(), std::nullopt); }();
        QFile saved(target);
        [&] { QVERIFY(saved.open(QIODevice::ReadOnly)); }();
        return PdfInspection::read(saved.readAll());
    }

    // The statement is saved where the save dialog says and reads back; a failed save says why and
    // leaves the statement saved there before as it was; a cancelled one shows nothing.
    void downloadsTheStatement(MoveOutSettlementScreen* screen, const TenancySettlement& settled)
    {
        const auto dialogs = std::make_shared<AnsweringDialogs>();
        FileDialogs::setCurrent(dialogs);
        const auto restore = qScopeGuard([] { FileDialogs::setCurrent(nullptr); });
        QTemporaryDir folder;
        const PdfInspection::Document pdf =
            savedStatement(screen, *dialogs, folder.filePath(QStringLiteral("statement.pdf")));
        const QString moveOut = m_moveOut.toString(QStringLiteral("d MMM yyyy"));
        QCOMPARE(dialogs->proposed, QStringList{QStringLiteral("Settlement-Asha Rao-%1.pdf").arg(moveOut)});
        QCOMPARE(pdf.pages.size(), 1);
        QCOMPARE(pdf.title, QStringLiteral("Final Settlement Statement — Asha Rao"));
        const QString text = pdf.pages[0].text;
        const QString subtitle = QStringLiteral("Asha Rao · Lake View · A-101 · Moved out %1 · Settled %2")
                                     .arg(m_moveOut.toString(QStringLiteral("dd/MM/yyyy")),
                                          settled.settledAt.date().toString(QStringLiteral("dd/MM/yyyy")));
        for (const QString& part :
             {QStringLiteral("Final Settlement Statement"), subtitle, QStringLiteral("Category"),
              QStringLiteral("Description"), QStringLiteral("Amount"), QStringLiteral("Page 1 of 1")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));

        // A place that cannot be written: why, in red above the buttons.
        dialogs->answer = folder.path();
        pressDownload(screen);
        const QString failed = QString::fromUtf8(FileWriteError::kNotWritableMessage);
        QCOMPARE(screen->downloadError(), std::optional<QString>(failed));
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("downloadError"))->text(), failed);

        // A disk that fills up as the statement is saved over the one saved before.
        {
            FullDiskSave save(QStringLiteral("statement.pdf"), "%PDF-1.5 the statement saved yesterday", 4096);
            QVERIFY(save.disk.isReady());
            pressDownload(screen);
            save.disk.release();
            QCOMPARE(save.dialogs->proposed.size(), 1);
            QCOMPARE(screen->downloadError(), std::optional<QString>(save.disk.refusalSentence()));
            QCOMPARE(save.changeToTheEarlierFile(), QString());
        }
        FileDialogs::setCurrent(dialogs);
        // Cancelling the save dialog clears the error and shows nothing.
        dialogs->answer = std::nullopt;
        pressDownload(screen);
        QCOMPARE(screen->downloadError(), std::nullopt);
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("downloadError")), nullptr);
        QCOMPARE(dialogs->proposed.size(), 3);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_owner = LiveSignIn::sharedOwner(QStringLiteral("move-out-page"));
        // The program's day is the back end's; the first day of its month is the move-out, so the
        // current cycle's rent is prorated to one day.
        m_clock.emplace(ProgramClock::onBusinessDay());
        const QDate today = Clock::today();
        m_moveOut = QDate(today.year(), today.month(), 1);
        m_layers = pageTestWindow(QSize(900, 900));
    }

    void cleanupTestCase()
    {
        m_layers.reset();
        m_clock.reset();
    }

    // The page starts on the program's today, which a machine in another time zone sees a day
    // before or after the back end's business day: the back end previews and settles on it.
    void settlesOnTheProgramsTodayADayOffTheBackEnds_data()
    {
        QTest::addColumn<bool>("ahead");
        QTest::newRow("a day behind") << false;
        QTest::newRow("ahead, on the latest date anywhere") << true;
    }
    void settlesOnTheProgramsTodayADayOffTheBackEnds()
    {
        QFETCH(bool, ahead);
        const QDate businessDay = LedgerSeed::businessToday();
        const QDate programDay = ahead ? ProgramClock::latestDateAnywhere() : businessDay.addDays(-1);
        const ClockOverride clock = ClockOverride::frozenAt(QDateTime(programDay, QTime(9, 0)));
        const qint64 rent = 1200000;
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, businessDay.addMonths(-2), rent, 1);

        auto page = std::make_unique<MoveOutSettlementScreen>(m_owner.workspaceId, LedgerSeed::tenantOf(tenancy));
        MoveOutSettlementScreen* screen = page.get();
        m_layers->navigator()->push<bool>(std::move(page));
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->moveOutDate().date(), programDay);
        QCOMPARE(shownChild<DatePickerField>(screen, QStringLiteral("moveOutDateField"))->date(), programDay);
        QCOMPARE(shownChild<DatePickerField>(screen, QStringLiteral("moveOutDateField"))->lastDate(), programDay);

        shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->click();
        confirmInDialog();
        QTRY_VERIFY_WITH_TIMEOUT(screen->settlement().has_value(), kTimeout);
        QCOMPARE(screen->settlement()->moveOutDate, programDay);
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select state || ' ' || end_date from public.tenancies "
                                                     "where id = '%1'")
                                          .arg(tenancy.tenancyId)),
                 QStringLiteral("ended ") + programDay.toString(Qt::ISODate));
        screen->dismiss();
    }

    void settlesWithTheDepositAfterARefusal()
    {
        SupabaseClient& client = SupabaseInitializer::client();
        const qint64 rent = 1000000;
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_moveOut.addMonths(-2), rent, 1);
        SupabaseRentChargeRepository rentCharges(client);
        SupabasePaymentRepository payments(client);
        SupabaseOtherChargeRepository otherCharges(client);
        SupabaseSecurityDepositRepository deposits(client);
        const RentCharge previous = awaitTask(
            rentCharges.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, rent, m_moveOut.addMonths(-1)));
        awaitTask(rentCharges.createRentCharge(m_owner.workspaceId, tenancy.tenancyId, rent, m_moveOut));
        awaitTask(payments.recordPaymentWithAllocations(
            m_owner.workspaceId, tenancy.tenancyId, 400000, PaymentMethod::cash, QDateTime(m_moveOut, QTime(9, 0)),
            std::nullopt, {{PayableChargeType::rent, previous.id, 400000}}));
        const OtherCharge cleaning = awaitTask(otherCharges.createOtherCharge(
            m_owner.workspaceId, tenancy.tenancyId, QStringLiteral("Cleaning"), 300050, m_moveOut));
        const SecurityDeposit deposit =
            awaitTask(deposits.createDeposit(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, 2000000));
        awaitTask(deposits.addTransaction(m_owner.workspaceId, deposit.id, SecurityDepositTransactionType::received,
                                          2000000, m_moveOut.addMonths(-2), std::nullopt));

        Completer<bool> result;
        MoveOutSettlementScreen* screen = open(tenancy, &result);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);

        const qint64 prorated = (rent + m_moveOut.daysInMonth() / 2) / m_moveOut.daysInMonth();
        const MoveOutFigures f = *screen->figures();
        QCOMPARE(f.proratedCurrentCycle, prorated);
        QCOMPARE(f.finalRent, prorated + 600000);
        QCOMPARE(f.otherCharges, 300050);
        QCOMPARE(f.totalCharges, prorated + 600000 + 300050);
        // Recommended: this period, then the older rent, then the cleaning; the rest is refunded.
        QCOMPARE(screen->allocation().currentCycle(), prorated);
        QCOMPARE(screen->allocation().forCharge(*previous.chargeId), 600000);
        QCOMPARE(screen->allocation().forCharge(cleaning.chargeId), 300050);
        QCOMPARE(f.refund, 2000000 - prorated - 900050);
        QCOMPARE(f.net, -(2000000 - prorated - 900050));
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("netCaption"))->text(), QStringLiteral("Refund To Tenant"));
        QCOMPARE(shownChild<QWidget>(screen, QStringLiteral("utilitiesCard")), nullptr);
        QCOMPARE(rowTexts(shownChild<QWidget>(screen, QStringLiteral("otherChargesCard"))),
                 QStringList{QStringLiteral("Cleaning | ₹3,001")});
        QVERIFY(rowTexts(shownChild<QWidget>(screen, QStringLiteral("depositCard")))
                    .contains(QStringLiteral("Applied to Cleaning | -₹3,001")));

        // Over-allocating shows the warning and holds the confirmation back.
        shownChild<QPushButton>(screen, QStringLiteral("adjustButton"))->click();
        auto* field = shownChild<AppTextField>(screen, QStringLiteral("allocationField:") + cleaning.chargeId);
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("3001"));
        field->lineEdit()->setText(QStringLiteral("99999"));
        QVERIFY(shownChild<QLabel>(screen, QStringLiteral("overAllocationWarning")));
        QVERIFY(!shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->hasAction());
        QCOMPARE(shownChild<AppTextField>(screen, QStringLiteral("allocationField:") + cleaning.chargeId), field);

        // What is not whole rupees is refused under its field, never taken as 0, and holds the
        // confirmation back until the field reads an amount again.
        for (const QString& text : {QStringLiteral("12.5"), QStringLiteral("1,0,0"), QStringLiteral("-5"), QString()}) {
            field->lineEdit()->setText(text);
            QCOMPARE(field->errorText(), QStringLiteral("Enter whole rupees"));
            QCOMPARE(screen->allocation().forCharge(cleaning.chargeId), 9999900);
            QVERIFY(shownChild<QLabel>(screen, QStringLiteral("unreadableAllocationWarning")));
            QVERIFY(!shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->hasAction());
        }

        // 3001 rupees is 50 paise more than the cleaning still owes: the back end refuses it.
        field->lineEdit()->setText(QStringLiteral(" 3001 "));
        QCOMPARE(field->errorText(), QString());
        QVERIFY(!shownChild<QLabel>(screen, QStringLiteral("unreadableAllocationWarning")));
        QCOMPARE(screen->allocation().forCharge(cleaning.chargeId), 300100);
        QVERIFY(!shownChild<QLabel>(screen, QStringLiteral("overAllocationWarning")));
        shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->click();
        confirmInDialog();
        // The refusal says the figures were reloaded.
        const QString refusal = QStringLiteral("That amount is more than this charge's remaining outstanding balance. "
                                               "The figures have changed and were reloaded.");
        QTRY_COMPARE_WITH_TIMEOUT(screen->settleError(), std::optional<QString>(refusal), kTimeout);
        QTRY_VERIFY_WITH_TIMEOUT(!screen->isSubmitting(), kTimeout);
        // Reloaded: the recommended allocation again, the editor closed, the refusal still shown.
        QCOMPARE(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded);
        QVERIFY(!screen->isAdjusting());
        QCOMPARE(screen->allocation().forCharge(cleaning.chargeId), 300050);
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("settleError"))->text(), refusal);

        shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->click();
        confirmInDialog();
        QTRY_VERIFY_WITH_TIMEOUT(screen->settlement().has_value(), kTimeout);
        const TenancySettlement settled = *screen->settlement();
        QCOMPARE(settled.depositAppliedMinorUnits, prorated + 900050);
        QCOMPARE(settled.depositRefundedMinorUnits, 2000000 - prorated - 900050);
        QWidget* resultCard = shownChild<QWidget>(screen, QStringLiteral("settlementResultCard"));
        QVERIFY(resultCard);
        QVERIFY(rowTexts(resultCard).contains(QStringLiteral("Other Charges | ₹3,001")));
        QCOMPARE(settled.netPositionMinorUnits, -(2000000 - prorated - 900050));
        QCOMPARE(shownChild<QLabel>(screen, QStringLiteral("resultNet"))->text(),
                 QStringLiteral("Refund %1 to tenant").arg(formatRupeesOfPaise(2000000 - prorated - 900050)));

        downloadsTheStatement(screen, settled);

        shownChild<AppButton>(screen, QStringLiteral("doneButton"))->click();
        QCOMPARE(awaitTask(resultOf(result)), std::optional<bool>(true));
    }

    // Rent paid ahead for this period is not owed again, and what was paid for the days after the
    // move-out shows as the credit the settlement issues; an added charge reloads the page; a date
    // in the future is refused by the back end.
    void advancePaidRentAddedChargeAndRefusedDate()
    {
        const qint64 rent = 3100000;
        const QDate tenancyStart = m_moveOut.addMonths(-1);
        const LedgerSeed::Tenancy tenancy = tenancyPaidAhead(rent);

        MoveOutSettlementScreen* screen = open(tenancy);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        const qint64 prorated = (rent + m_moveOut.daysInMonth() / 2) / m_moveOut.daysInMonth();
        QCOMPARE(screen->figures()->finalRent, 0);
        QCOMPARE(screen->figures()->totalCharges, 0);
        QCOMPARE(rowTexts(shownChild<QWidget>(screen, QStringLiteral("finalRentCard"))).size(), 2);
        QCOMPARE(screen->figures()->paidTowardCurrentCycle, prorated);
        QVERIFY(shownChild<QLabel>(screen, QStringLiteral("noDeposit")));
        QVERIFY(shownChild<QLabel>(screen, QStringLiteral("noOtherCharges")));
        const qint64 paidAhead = rent - prorated;
        QCOMPARE(screen->figures()->credit, paidAhead);
        QCOMPARE(rowTexts(shownChild<QWidget>(screen, QStringLiteral("paymentsAndCreditCard"))),
                 QStringList{QStringLiteral("Credit: rent paid beyond the move-out date | -%1")
                                 .arg(formatRupeesOfPaise(paidAhead))});
        // Rent paid ahead becomes a credit, which Tenant Credits refunds: nothing invites paying it out here.
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("netCaption")), QStringList{QStringLiteral("Tenant Credit")});
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("netAmount")), QStringList{formatRupeesWithPaise(paidAhead)});

        // A charge added at move-out is owed; the credit is not spent on it.
        screen->setAddOtherChargeOpener(&addBrokenTap);
        shownChild<QPushButton>(screen, QStringLiteral("addChargeButton"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(screen->chargeLines().other.size(), 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->figures()->totalCharges, 25000);
        QCOMPARE(screen->figures()->net, 25000 - paidAhead);
        // What the tenant owes and the credit, each with its own figure.
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("netCaption")),
                 (QStringList{QStringLiteral("Tenant Owes"), QStringLiteral("Tenant Credit")}));
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("netAmount")),
                 (QStringList{QStringLiteral("₹250"), formatRupeesWithPaise(paidAhead)}));

        // A date the back end refuses leaves the date field to pick another, the refusal under it.
        const QString refusal =
            QStringLiteral("Move-out date cannot be in the future. Settle on or after the actual move-out date.");
        screen->pickMoveOutDate(LedgerSeed::businessToday().addDays(3));
        QTRY_COMPARE_WITH_TIMEOUT(screen->dateRefusal(), std::optional<QString>(refusal), kTimeout);
        QCOMPARE(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded);
        QVERIFY(shownChild<DatePickerField>(screen, QStringLiteral("moveOutDateField")));
        QCOMPARE(shownLabelTexts(screen, QStringLiteral("moveOutDateRefusal")), QStringList{refusal});
        QVERIFY(!shownChild<QWidget>(screen, QStringLiteral("finalRentCard")));
        QVERIFY(!shownChild<QWidget>(screen, QStringLiteral("confirmSettlementButton")));
        screen->pickMoveOutDate(m_moveOut);
        QTRY_VERIFY_WITH_TIMEOUT(shownChild<QWidget>(screen, QStringLiteral("finalRentCard")), kTimeout);
        QCOMPARE(screen->dateRefusal(), std::nullopt);
        // The field offers the days from the tenancy's start to today.
        auto* field = shownChild<DatePickerField>(screen, QStringLiteral("moveOutDateField"));
        QCOMPARE(field->firstDate(), tenancyStart);
        QCOMPARE(field->lastDate(), Clock::today());
        screen->dismiss();
    }

    // Rent paid for the days after the move-out is issued as a tenant credit: the statement closes
    // with what the tenant owes, the deposit refund and that credit, each on its own line as the
    // result says them, and never calls the credit a refund due.
    void theStatementSaysCreditWhereACreditWasIssued_data()
    {
        QTest::addColumn<qint64>("deposit");
        QTest::addColumn<qint64>("addedCharge");
        QTest::newRow("a credit alone") << qint64(0) << qint64(0);
        QTest::newRow("a credit and the deposit refunded") << qint64(1500000) << qint64(0);
        QTest::newRow("a charge owed and a credit") << qint64(0) << qint64(25050);
    }
    void theStatementSaysCreditWhereACreditWasIssued()
    {
        QFETCH(qint64, deposit);
        QFETCH(qint64, addedCharge);
        SupabaseClient& client = SupabaseInitializer::client();
        const qint64 rent = 1550000;
        const LedgerSeed::Tenancy tenancy = tenancyPaidAhead(rent);
        if (deposit > 0) {
            SupabaseSecurityDepositRepository deposits(client);
            const SecurityDeposit held =
                awaitTask(deposits.createDeposit(m_owner.workspaceId, tenancy.unitId, tenancy.tenancyId, deposit));
            awaitTask(deposits.addTransaction(m_owner.workspaceId, held.id, SecurityDepositTransactionType::received,
                                              deposit, m_moveOut.addMonths(-1), std::nullopt));
        }
        if (addedCharge > 0) {
            SupabaseOtherChargeRepository otherCharges(client);
            awaitTask(otherCharges.createOtherCharge(m_owner.workspaceId, tenancy.tenancyId,
                                                     QStringLiteral("Broken tap"), addedCharge, m_moveOut));
        }

        MoveOutSettlementScreen* screen = open(tenancy);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->click();
        confirmInDialog();
        QTRY_VERIFY_WITH_TIMEOUT(screen->settlement().has_value(), kTimeout);
        const TenancySettlement settled = *screen->settlement();
        const qint64 prorated = (rent + m_moveOut.daysInMonth() / 2) / m_moveOut.daysInMonth();
        const qint64 credit = rent - prorated;
        QCOMPARE(settled.tenantCreditIssuedMinorUnits, credit);
        QCOMPARE(settled.depositRefundedMinorUnits, deposit);
        QCOMPARE(settled.netPositionMinorUnits, addedCharge - deposit - credit);

        const auto dialogs = std::make_shared<AnsweringDialogs>();
        FileDialogs::setCurrent(dialogs);
        const auto restore = qScopeGuard([] { FileDialogs::setCurrent(nullptr); });
        QTemporaryDir folder;
        const PdfInspection::Document pdf =
            savedStatement(screen, *dialogs, folder.filePath(QStringLiteral("statement.pdf")));
        QCOMPARE(pdf.pages.size(), 1);
        const QString text = pdf.pages[0].text.simplified();
        // The closing lines, in their order, each with its amount, after the lines they close.
        QStringList closing;
        if (addedCharge > 0)
            closing << QStringLiteral("Net Position Tenant owes ") + formatRupeesWithPaise(addedCharge);
        if (deposit > 0)
            closing << QStringLiteral("Net Position Refund to tenant ") + formatRupeesWithPaise(-deposit);
        closing << QStringLiteral("Net Position Issued as a tenant credit — refund it from Tenant Credits ") +
                       formatRupeesWithPaise(-credit);
        const QString closingText = closing.join(QLatin1Char(' ')) + QStringLiteral(" Page 1 of 1");
        QVERIFY2(text.contains(closingText), qPrintable(closingText + QStringLiteral(" not in ") + text));
        QVERIFY2(text.contains(QStringLiteral("Rent paid beyond the move-out date credited to tenant ") +
                               formatRupeesWithPaise(-credit)),
                 qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Refund due to tenant")), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("Net Position")), closing.size());
        screen->dismiss();
    }

    // Once the tenancy is settled, leaving the result by the title bar's back control is leaving it
    // with "Done": the opener closes too, rather than showing the ended tenancy's old ledger.
    void leavingTheResultByTheBackControlIsDone()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_moveOut.addMonths(-1), 1500000, 1);
        Completer<bool> result;
        MoveOutSettlementScreen* screen = open(tenancy, &result);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        shownChild<AppButton>(screen, QStringLiteral("confirmSettlementButton"))->click();
        confirmInDialog();
        QTRY_VERIFY_WITH_TIMEOUT(screen->settlement().has_value(), kTimeout);
        auto* bar = screen->findChild<AppBar*>();
        QVERIFY(bar);
        bar->backButton()->click();
        QCOMPARE(awaitTask(resultOf(result)), std::optional<bool>(true));
    }

    // "Add charge" opens the other charge dialog; the charge typed there is stored for the tenancy
    // and listed once the page has reloaded.
    void addChargeOpensTheOtherChargeDialog()
    {
        const auto tenancy = LedgerSeed::addTenancy(m_owner.workspaceId, m_moveOut.addMonths(-1), 1500000, 1);
        MoveOutSettlementScreen* screen = open(tenancy);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        QVERIFY(screen->chargeLines().other.isEmpty());

        shownChild<QPushButton>(screen, QStringLiteral("addChargeButton"))->click();
        AddOtherChargeDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(
            (dialog = qobject_cast<AddOtherChargeDialog*>(m_layers->navigator()->topRoute())) != nullptr, kTimeout);
        dialog->descriptionField()->setText(QStringLiteral("Wall repainting"));
        dialog->amountField()->setText(QStringLiteral("1250.50"));
        QTest::mouseClick(dialog->submitButton(), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(screen->chargeLines().other.size(), 1, kTimeout);
        QTRY_COMPARE_WITH_TIMEOUT(screen->status(), MoveOutSettlementScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(screen->chargeLines().other.first().label, QStringLiteral("Wall repainting"));
        QCOMPARE(screen->chargeLines().other.first().outstandingMinorUnits, 125050);
        QCOMPARE(m_layers->navigator()->topRoute(), static_cast<Route*>(screen));
        QCOMPARE(LedgerSeed::sqlValue(QStringLiteral("select amount_minor_units from public.other_charges "
                                                     "where tenancy_id = '%1'")
                                          .arg(tenancy.tenancyId)),
                 QStringLiteral("125050"));
        screen->dismiss();
    }
};

QTEST_MAIN(LiveTestMoveOutSettlementScreen)
#include "live_test_move_out_settlement_screen.moc"
