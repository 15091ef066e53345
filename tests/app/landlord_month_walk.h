#pragma once

// The walk through one landlord's months: the window it works, what the landlord agreed and is owed
// as the walk goes, and the checks it makes on the way, page by page and file by file.

#include "app/landlord_month_figures.h"
#include "app/landlord_month_screens.h"
#include "app/navigation/app_shell.h"
#include "app/navigation/desktop_shell.h"
#include "app/navigation/desktop_sidebar.h"
#include "app/navigation/sidebar_item.h"
#include "app/ulmora_app.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/segmented_control.h"
#include "core/widgets/stat_tile.h"
#include "core/widgets/text_button.h"
#include "features/auth/presentation/auth_gate.h"
#include "features/dashboard/presentation/attention_item_row.h"
#include "features/dashboard/presentation/collection_progress_card.h"
#include "features/dashboard/presentation/dashboard_kpi_card.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/dashboard/presentation/recent_payment_row.h"
#include "features/dashboard/presentation/unit_status_card.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/widgets/payment_history_row.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "features/rent/presentation/widgets/rent_kpi_card.h"
#include "features/rent/presentation/widgets/rent_tenancy_row.h"
#include "features/rent/presentation/widgets/tenant_credits_button.h"
#include "features/reports/presentation/report_detail_screen.h"
#include "features/reports/presentation/reports_screen.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "features/reports/presentation/widgets/report_area_card.h"
#include "features/reports/presentation/widgets/report_generate_button.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_screen.h"
#include "features/units/presentation/units_summary_strip.h"
#include "platform/ui/app_bar.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "production/supabase/supabase_initializer.h"

#include "support/answering_file_dialogs.h"
#include "support/live_client.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMap>
#include <QTemporaryDir>

#include <ctime>
#include <vector>

namespace LandlordMonth {

inline QCoro::Task<void> startAgainstTheLocalBackEnd()
{
    co_await SupabaseInitializer::ensureInitialized(LiveClient::options(LiveClient::autoConfirmUrl()));
}

const QString kWorkspace = QStringLiteral("Kamal Estates");
const QString kProperty = QStringLiteral("Kamal Residency");
const QString kFirstUnit = QStringLiteral("A-101");
const QString kSecondUnit = QStringLiteral("B-202");
// A Devanagari name whose every letter is one glyph, so the PDFs' text reads back as typed.
const QString kFirstTenant = QStringLiteral("आशा राव");
const QString kSecondTenant = QStringLiteral("Vikram Shah");

// One line of a payment in the payments report.
struct ReportLine {
    QString paymentId;
    QDate paidOn;
    QString method;
    QString note;
    QDate chargeDate;
    qint64 amount = 0;
};

inline std::vector<Owed> rentOwed(const Terms& terms, const QDate& today)
{
    std::vector<Owed> owed;
    for (const Charge& charge : chargesDueBy(terms, today))
        owed.push_back({QStringLiteral("Rent"), charge.due, charge.amount, 0, false, charge.partPeriodEnd});
    return owed;
}

// A tenancy's rent rows as its page should show them.
inline QStringList expectedRentRows(const std::vector<Owed>& rent, const QDate& today)
{
    QStringList rows;
    for (const Owed& charge : rent)
        rows << QStringLiteral("%1 | %2 | %3 | %4")
                    .arg(!charge.partPeriodEnd ? shortDate(charge.date)
                         // a part-period of one day is named by that day
                         : *charge.partPeriodEnd == charge.date
                             ? shortDate(charge.date) + QStringLiteral(" (first part-period)")
                             : QStringLiteral("%1 – %2 (first part-period)")
                                   .arg(shortDate(charge.date), shortDate(*charge.partPeriodEnd)),
                         charge.outstanding() < 1 ? QStringLiteral("Fully paid")
                                                  : rupees(charge.outstanding()) + QStringLiteral(" outstanding"),
                         rupees(charge.amount), charge.status(today));
    return rows;
}

inline QStringList expectedPreview(const QList<Part>& parts)
{
    QStringList out;
    for (const Part& part : parts)
        out << part.charge->label + QStringLiteral(" · ") + shortDate(part.charge->date) + QStringLiteral(" | ") +
                   rupeesAndPaise(part.amount);
    return out;
}

// What share of `due` `collected` is, in whole per cent, halves away from zero.
inline qint64 percentOf(qint64 collected, qint64 due, bool capped)
{
    if (due <= 0)
        return 0;
    const qint64 percent = share(collected, 100, due);
    return capped ? std::min<qint64>(percent, 100) : percent;
}

// What the steps share: the window and the figures kept up as the walk goes, with the ways of working
// the pages and checking them.
class Walk {
protected:
    QDate m_today;
    std::unique_ptr<UlmoraApp> m_window;
    AuthGate* m_gate = nullptr;
    std::shared_ptr<AnsweringDialogs> m_dialogs = std::make_shared<AnsweringDialogs>();
    QTemporaryDir m_folder;
    bool m_failed = false;
    QElapsedTimer m_clock;

    // What the landlord agreed and what is owed, kept up as the walk goes.
    Terms m_first;
    Terms m_second;
    const FeeTerms m_lateFee{250, 3}; // 2.5 % of the rent owed, three days after its due date
    const qint64 m_deposit = 4000000;
    std::vector<Owed> m_firstRent;
    std::vector<Owed> m_secondRent;
    std::vector<Owed> m_secondFees;
    std::vector<Owed> m_bills; // last month's, this month's
    std::vector<Owed> m_moveOutCharges;
    std::vector<ReportLine> m_reportLines; // newest payment first
    qint64 m_credit = 0;

    Navigator* navigator() const { return m_window->navigator(); }
    DesktopShell* shell() const
    {
        auto* app = qobject_cast<AppShell*>(m_gate->currentPage());
        return app ? app->shell() : nullptr;
    }
    // Chooses the destination in the sidebar and waits for its page.
    template <class P>
    P* openDestination(AppDestinationId destination)
    {
        shell()->sidebar()->item(destination)->click();
        P* page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<P*>(shell()->currentPage())) != nullptr; }, kTimeout);
        return page;
    }
    RentScreen* openRentOverview()
    {
        if (shell()->selected() == AppDestinationId::rent)
            shell()->sidebar()->item(AppDestinationId::dashboard)->click(); // so that Rent loads afresh
        RentScreen* rent = openDestination<RentScreen>(AppDestinationId::rent);
        if (rent)
            (void)QTest::qWaitFor([&] { return rent->loadStatus() == RentScreen::LoadStatus::loaded; }, kTimeout);
        return rent;
    }
    TenancyRentScreen* openTenancy(RentScreen* rent, const QString& tenant)
    {
        RentTenancyRow* row = rentRowOf(rent, tenant);
        if (!row)
            return nullptr;
        row->tap();
        TenancyRentScreen* page = awaitTop<TenancyRentScreen>(navigator());
        if (page)
            (void)QTest::qWaitFor([&] { return page->loadStatus() == TenancyRentScreen::LoadStatus::loaded; },
                                  kTimeout);
        return page;
    }
    // Leaves a pushed page as its back button does; the rent overview below, when given, has loaded again.
    bool leave(Page* page, RentScreen* rent = nullptr)
    {
        const int loads = rent ? rent->loadCount() : 0;
        const int routes = navigator()->routeCount();
        page->dismiss();
        return QTest::qWaitFor(
            [&] {
                return navigator()->routeCount() == routes - 1 &&
                       (!rent || (rent->loadCount() > loads && rent->loadStatus() == RentScreen::LoadStatus::loaded));
            },
            kTimeout);
    }
    SnackBarHost* snackBars() const { return m_window->layers()->snackBars(); }
    QString savePath(const QString& name) const { return m_folder.filePath(name); }

    qint64 feesOwed() const { return outstandingOf(m_secondFees); }

    // The overview's figures, which count both tenancies of the month (the first stays counted after
    // it ends this month), and its rows for the tenancies still running.
    void checkRentOverview(const RentScreen* rent, bool firstStillRents)
    {
        const RentPosition first = rentPositionOf(m_firstRent, m_today);
        const RentPosition second = rentPositionOf(m_secondRent, m_today);
        const qint64 expected = first.dueThisMonth + second.dueThisMonth;
        const qint64 collected = first.collectedThisMonth + second.collectedThisMonth;
        QCOMPARE(
            rentFigures(rent),
            (QStringList{QStringLiteral("EXPECTED | %1 | This month").arg(rupees(expected)),
                         QStringLiteral("COLLECTED | %1 | %2% collected")
                             .arg(rupees(collected))
                             .arg(percentOf(collected, expected, true)),
                         QStringLiteral("PENDING | %1 | Outstanding now").arg(rupees(first.pending + second.pending)),
                         QStringLiteral("OVERDUE | %1 | Outstanding now").arg(rupees(first.overdue + second.overdue)),
                         QStringLiteral("LATE FEES | %1 | Outstanding now").arg(rupees(feesOwed()))}));
        // Newest tenant first.
        QStringList rows{QStringLiteral("%1 | %2 • %3 | %4 | %5")
                             .arg(kSecondTenant, kProperty, kSecondUnit, rupees(second.balance), second.worstStatus)};
        if (firstStillRents)
            rows << QStringLiteral("%1 | %2 • %3 | %4 | %5")
                        .arg(kFirstTenant, kProperty, kFirstUnit, rupees(first.balance), first.worstStatus);
        QCOMPARE(rentRows(rent), rows);
    }

    // The dashboard's figures, needs-attention rows and latest payments ("tenant | method | amount | when").
    void checkDashboard(int occupied, bool firstStillRents, const QStringList& recentPayments)
    {
        auto* page = openDestination<DashboardScreen>(AppDestinationId::dashboard);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->status(), DashboardScreen::LoadStatus::loaded, kTimeout);
        QWidget* dashboard = page->dashboard();
        // The month's figures count both tenancies, the first also once it has ended this month; the
        // attention list names the tenancies still running.
        const QList<std::pair<QString, RentPosition>> positions = {
            {kSecondTenant, rentPositionOf(m_secondRent, m_today)},
            {kFirstTenant, rentPositionOf(m_firstRent, m_today)}};
        qint64 due = 0, collected = 0, pending = 0, overdue = 0;
        int pendingTenants = 0, overdueTenants = 0;
        QStringList attention;
        for (const auto& [tenant, p] : positions) {
            due += p.dueThisMonth;
            collected += p.collectedThisMonth;
            pending += p.pending;
            overdue += p.overdue;
            pendingTenants += p.worstStatus == QLatin1String("PENDING") || p.worstStatus == QLatin1String("PARTIAL");
            overdueTenants += p.worstStatus == QLatin1String("OVERDUE");
            if (tenant == kFirstTenant && !firstStillRents)
                continue;
            if (p.worstStatus == QLatin1String("OVERDUE"))
                attention << QStringLiteral("%1 | %2 | %3 DAYS OVERDUE")
                                 .arg(tenant, truncatedRupees(p.balance))
                                 .arg(p.worstDue.daysTo(m_today));
            else if (p.worstStatus == QLatin1String("PARTIAL"))
                attention << QStringLiteral("%1 | %2 | PARTIAL").arg(tenant, truncatedRupees(p.balance));
        }
        const qint64 percent = percentOf(collected / 100, due / 100, false);
        QCOMPARE(dashboardFigures(dashboard),
                 (QStringList{
                     QStringLiteral("RENT COLLECTED | %1 | of %2, %3% collected")
                         .arg(truncatedRupees(collected), truncatedRupees(due))
                         .arg(percent),
                     QStringLiteral("PENDING RENT | %1 | %2 tenants").arg(truncatedRupees(pending)).arg(pendingTenants),
                     QStringLiteral("OVERDUE RENT | %1 | %2 tenants").arg(truncatedRupees(overdue)).arg(overdueTenants),
                     QStringLiteral("OCCUPIED UNITS | %1 | of 2 units").arg(occupied)}));
        auto* collection = dashboard->findChild<CollectionProgressCard*>();
        QCOMPARE(collection->figure(QStringLiteral("Expected")), truncatedRupees(due));
        QCOMPARE(collection->figure(QStringLiteral("Collected")), truncatedRupees(collected));
        QCOMPARE(collection->figure(QStringLiteral("Pending")), truncatedRupees(pending));
        QCOMPARE(collection->figure(QStringLiteral("Collection")), QStringLiteral("%1%").arg(percent));
        auto* units = dashboard->findChild<UnitStatusCard*>();
        QCOMPARE(units->legend(QStringLiteral("Total")), QStringLiteral("2"));
        QCOMPARE(units->legend(QStringLiteral("Occupied")),
                 QStringLiteral("%1 • %2%").arg(occupied).arg(occupied * 50));
        QCOMPARE(units->legend(QStringLiteral("Vacant")),
                 QStringLiteral("%1 • %2%").arg(2 - occupied).arg(100 - occupied * 50));

        QStringList shownAttention;
        for (const AttentionItemRow* row : dashboard->findChildren<AttentionItemRow*>())
            shownAttention << QStringLiteral("%1 | %2 | %3")
                                  .arg(row->item().tenantName, row->amountLabel()->text(), row->badge()->text());
        shownAttention.sort();
        attention.sort();
        QCOMPARE(shownAttention, attention);
        QStringList shownPayments;
        for (const RecentPaymentRow* row : dashboard->findChildren<RecentPaymentRow*>())
            shownPayments << QStringLiteral("%1 | %2 | %3 | %4")
                                 .arg(shownText(row, QStringLiteral("paymentTenant")), row->shownMethod(),
                                      row->shownAmount(), row->shownWhen());
        QCOMPARE(shownPayments, recentPayments);
    }

    // Records a payment on the tenancy's page, typed as `typed`, and checks the dialog's preview, the
    // success sheet and that the page reloaded; the split goes into the report lines. The payment's
    // id, or an empty text when it did not go through.
    QString recordPayment(TenancyRentScreen* page, const QString& typed, int methodSegment, const QString& methodLabel,
                          const QString& note, QList<Owed*> open, PaymentSuccessAction after)
    {
        const qint64 amount = qRound64(typed.toDouble() * 100);
        const int payments = static_cast<int>(page->payments().size());
        if (!idle(page))
            return {};
        page->recordPaymentButton()->click();
        auto* dialog = awaitTop<RecordPaymentDialog>(navigator());
        if (!dialog)
            return {};
        type(dialog->amountField(), typed);
        const QList<Part> split = pay(open, amount);
        // The preview's new lines are shown once the event loop has run.
        if (!QTest::qWaitFor([&] { return paymentPreview(dialog) == expectedPreview(split); }, 5000)) {
            qWarning() << "preview" << paymentPreview(dialog) << "expected" << expectedPreview(split);
            return {};
        }
        dialog->methodControl()->segment(methodSegment)->click();
        type(dialog->noteField(), note);
        dialog->submitButton()->click();
        auto* sheet = awaitTop<PaymentSuccessSheet>(navigator());
        if (!sheet || sheet->message() != QStringLiteral("Payment received — ") + rupeesAndPaise(amount)) {
            qWarning() << "success sheet" << (sheet ? sheet->message() : QStringLiteral("none"));
            return {};
        }
        if (page->payments().size() != payments + 1 || page->loadStatus() != TenancyRentScreen::LoadStatus::loaded)
            return {};
        const Payment recorded = page->payments().first();
        if (recorded.amountMinorUnits != amount)
            return {};
        // Newest first in the report: this payment's lines go before the earlier ones.
        std::vector<ReportLine> lines;
        for (const Part& part : split)
            lines.push_back({recorded.id, m_today, methodLabel, note, part.charge->date, part.amount});
        m_reportLines.insert(m_reportLines.begin(), lines.begin(), lines.end());
        if (after == PaymentSuccessAction::viewReceipt)
            sheet->viewReceiptButton()->click();
        else
            sheet->doneButton()->click();
        return recorded.id;
    }

    // Opens one report area from the reports page, generates it in `format` and saves it at `path`;
    // the saved bytes, or none.
    QByteArray exportReport(ReportArea area, ExportFormat format, const QString& path)
    {
        auto* reports = openDestination<ReportsScreen>(AppDestinationId::reports);
        if (!reports)
            return {};
        ReportAreaCard* card = nullptr;
        for (ReportAreaCard* candidate : reports->findChildren<ReportAreaCard*>()) {
            if (candidate->area() == area)
                card = candidate;
        }
        if (!card)
            return {};
        QTest::mouseClick(card, Qt::LeftButton);
        auto* page = awaitTop<ReportDetailScreen>(navigator());
        if (!page ||
            !QTest::qWaitFor([&] { return page->loadStatus() == ReportDetailScreen::LoadStatus::loaded; }, kTimeout))
            return {};
        m_dialogs->answer = path;
        page->formatPicker()->chip(format)->click();
        page->generateButton()->button()->click();
        const bool saved =
            QTest::qWaitFor([&] { return page->generateState() == ReportGenerateState::success; }, kTimeout) &&
            page->statusMessage() == std::optional<QString>(QStringLiteral("Saved to ") + path);
        if (!saved)
            qWarning() << "report" << page->statusMessage().value_or(QStringLiteral("(no message)"));
        leave(page);
        return saved ? fileBytes(path) : QByteArray();
    }

    // The fields of the payments report's record of `line`, its dates as `date` and its amount as
    // `amount` write them.
    static QStringList paymentFields(const ReportLine& line, QString (*date)(const QDate&), QString (*amount)(qint64))
    {
        return {line.paymentId,
                date(line.paidOn),
                line.method,
                line.note,
                QStringLiteral("ALLOCATED"),
                kProperty,
                kFirstUnit,
                kFirstTenant,
                date(line.chargeDate),
                amount(line.amount)};
    }
    static QString isoDate(const QDate& date) { return date.toString(Qt::ISODate); }
    // The payments report as CSV: one record per line of every payment, newest payment first.
    QStringList expectedPaymentsCsv() const
    {
        QStringList records{QStringLiteral(
            "Payment ID,Paid Date,Method,Reference/Note,Allocation Type,Property,Unit,Tenant,Charge Due Date,Amount")};
        for (const ReportLine& line : m_reportLines)
            records << paymentFields(line, isoDate, plainDecimal).join(QLatin1Char(','));
        return records;
    }
    // The payments report's rows in the XLSX file, below its headings: dates as the spreadsheet's day
    // numbers, amounts as numbers.
    QList<QStringList> expectedPaymentsSheetRows() const
    {
        const auto dayNumber = [](const QDate& date) { return QString::number(QDate(1899, 12, 30).daysTo(date)); };
        const auto number = [](qint64 paise) { return QString::number(double(paise) / 100.0, 'g', 15); };
        QList<QStringList> rows;
        for (const ReportLine& line : m_reportLines)
            rows << paymentFields(line, dayNumber, number);
        return rows;
    }
    // What the payments report's PDF reads, in order (the payment ids are left out of it).
    QStringList expectedPaymentsPdfParts() const
    {
        QStringList parts{QStringLiteral("Payments / Allocations"), QStringLiteral("No filters applied")};
        for (const ReportLine& line : m_reportLines)
            parts << paymentFields(line, isoDate, rupeesAndPaise).mid(1);
        return parts;
    }
    // The rows of each table in a backup taken before the move-out.
    QMap<QString, qint64> expectedBackupCounts() const
    {
        const qsizetype rent = qsizetype(m_firstRent.size() + m_secondRent.size());
        const qsizetype fees = qsizetype(m_secondFees.size());
        const qsizetype allocations = qsizetype(m_reportLines.size());
        return {{QStringLiteral("properties"), 1},
                {QStringLiteral("units"), 2},
                {QStringLiteral("tenants"), 2},
                {QStringLiteral("tenancies"), 2},
                {QStringLiteral("charges"), rent + fees + 2},
                {QStringLiteral("rent_charges"), rent},
                {QStringLiteral("other_charges"), 0},
                {QStringLiteral("late_fee_rules"), 1},
                {QStringLiteral("late_fee_charges"), fees},
                {QStringLiteral("late_fee_adjustments"), 1},
                {QStringLiteral("utility_configs"), 1},
                {QStringLiteral("utility_charges"), 2},
                {QStringLiteral("payments"), 3},
                {QStringLiteral("payment_allocations"), allocations},
                {QStringLiteral("payment_receipt_snapshots"), 3},
                {QStringLiteral("security_deposits"), 1},
                {QStringLiteral("security_deposit_transactions"), 1},
                {QStringLiteral("tenant_credits"), 0},
                {QStringLiteral("tenant_credit_transactions"), 0},
                {QStringLiteral("tenancy_settlements"), 0},
                {QStringLiteral("tenancy_settlement_charges"), 0}};
    }
    // The first deposit's movements in the security deposits report, without their reasons, sorted:
    // received at the start, `applied` of it deducted and the rest refunded at the move-out.
    QStringList expectedDepositMovements(qint64 applied) const
    {
        const QString head =
            QStringList{kProperty, kFirstUnit, kFirstTenant, plainDecimal(m_deposit), QStringLiteral("Settled")}.join(
                QLatin1Char(','));
        QStringList movements{
            head + QStringLiteral(",Received,%1,%2").arg(plainDecimal(m_deposit), m_first.start.toString(Qt::ISODate)),
            head + QStringLiteral(",Deduction,%1,%2").arg(plainDecimal(applied), m_today.toString(Qt::ISODate)),
            head +
                QStringLiteral(",Refund,%1,%2").arg(plainDecimal(m_deposit - applied), m_today.toString(Qt::ISODate))};
        movements.sort();
        return movements;
    }
    // Every rent charge in the rent charges report, sorted, with its status as stored (overdue is
    // stored as pending) and as of today.
    QStringList expectedRentChargeRecords() const
    {
        QStringList records;
        const auto add = [&](const std::vector<Owed>& rentCharges, const QString& unit, const QString& tenant) {
            for (const Owed& c : rentCharges) {
                const QString current = c.status(m_today).at(0) + c.status(m_today).mid(1).toLower();
                const QString stored = current == QLatin1String("Overdue") ? QStringLiteral("Pending") : current;
                records << QStringList{kProperty, unit,   tenant, c.date.toString(Qt::ISODate), plainDecimal(c.amount),
                                       stored,    current}
                               .join(QLatin1Char(','));
            }
        };
        add(m_firstRent, kFirstUnit, kFirstTenant);
        add(m_secondRent, kSecondUnit, kSecondTenant);
        records.sort();
        return records;
    }
    static QStringList joined(const QList<QStringList>& records)
    {
        QStringList out;
        for (const QStringList& record : records)
            out << record.join(QLatin1Char(','));
        return out;
    }

    // Starts a tenancy on a vacant unit of the units page, its tenant added on the spot.
    void startTenancy(UnitsScreen* units, const QString& unit, const QString& tenant, const QString& phone,
                      const Terms& terms)
    {
        QVERIFY(idle(units));
        UnitRow* row = unitRowOf(units, unit);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(20, row->height() / 2));
        auto* start = awaitTop<TenancyFormDialog>(navigator());
        QVERIFY(start);
        QCOMPARE(start->rentField()->text(), QString::number(terms.rent / 100)); // the unit's listed rent
        start->addTenantButton()->click();
        auto* newTenant = awaitTop<TenantFormDialog>(navigator());
        QVERIFY(newTenant);
        type(newTenant->nameField(), tenant);
        if (!phone.isEmpty())
            type(newTenant->phoneField(), phone);
        newTenant->submitButton()->click();
        QTRY_VERIFY_WITH_TIMEOUT(topOf<TenancyFormDialog>(navigator()) == start && start->selectedTenantId(), kTimeout);
        QVERIFY(pickDate(navigator(), start->startDateField(), terms.start));
        if (terms.dueDay)
            type(start->dueDayField(), QString::number(*terms.dueDay));
        QVERIFY(press(start, QStringLiteral("Start tenancy")));
        QTRY_VERIFY_WITH_TIMEOUT(units->status() == UnitsScreen::LoadStatus::loaded && unitRowOf(units, unit) &&
                                     unitRowOf(units, unit)->unit().occupancy == UnitOccupancyStatus::occupied,
                                 kTimeout);
        QCOMPARE(unitRowOf(units, unit)->detailText()->text(), tenant);
        QCOMPARE(unitRowOf(units, unit)->badge()->text(), QStringLiteral("OCCUPIED"));
    }
};

} // namespace LandlordMonth
