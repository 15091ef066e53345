#pragma once

// What the tables of the dialogs whose write's answer is lost share (live_test_unknown_outcomes_*):
// the window, the proxy that plays the bad line, the rows' targets and seeds, and the walk of one
// row.
//
// The program's client talks to the back end through a proxy. For every dialog of a table, with
// its real page, the answer of its write meets one fault:
//   * dropped before its first byte, and the line then stays down a moment, so that the network
//     layer's own resend of the request meets a refused connection;
//   * cut after its head (nothing is sent again);
//   * replaced by a gateway's "504 Gateway Time-out".
// Each time the dialog says the write may already be saved and the back end holds exactly one row.
// Once the line is back the landlord either leaves the dialog (the page that opened it reloads and
// shows the row) or presses again (the same submission is finished: still one row, shown). A
// dialog that closes at once (the waiver's, whose page waives by itself) and a page of its own (the
// move-out's) reload at once; a reload that met the line still down is retried as the landlord
// would.

#include "app/theme/app_theme.h"
#include "core/widgets/app_button.h"
#include "core/widgets/form_error_label.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/payment_success_sheet.h"
#include "features/utilities/presentation/quick_meter_reading_screen.h"
#include "platform/clock/clock.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/navigator.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "production/repositories/repository_failure.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "production/supabase/repositories/supabase_utility_charge_repository.h"
#include "production/supabase/repositories/supabase_utility_config_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "production/utility_billing_rules.h"

#include "support/await_task.h"
#include "support/fault_proxy.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"
#include "support/local_backend.h"
#include "support/page_test_window.h"
#include "support/program_clock.h"
#include "support/work_waits.h"

#include <QApplication>
#include <QPointer>
#include <QTest>

#include <chrono>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace UnknownOutcomes {

using WorkWaits::noWorkLeft;
using WorkWaits::waitUntil;

// How long the line stays down after the dropped answer: long enough that the client's own resend
// meets it down, short enough for a table of this size.
inline constexpr std::chrono::milliseconds kLineDown{500};

// The first day of the month `monthsBack` months before today's (the program's clock stands on
// the back end's business day).
inline QDate monthStart(int monthsBack)
{
    const QDate today = Clock::today();
    return QDate(today.year(), today.month(), 1).addMonths(-monthsBack);
}

inline const QString& answerLost()
{
    static const QString sentence = QString::fromUtf8(RepositoryFailure::kAnswerLostMessage);
    return sentence;
}

// What a row writes on: an active tenancy of its own, its tenant as the pages know it, and what
// the row's own seed made.
struct Target {
    LedgerSeed::Tenancy tenancy;
    Tenant tenant;
    QString tag;    // in what the row writes, so that its rows are told from others'
    QString seeded; // the id of what the row's seed made (a unit, a deposit, a tenancy, a credit)
};

class Bench;

// One dialog of a page: `seed` adds what it needs to the target; `open` opens its page and dialog
// with the values filled in and returns what is pressed; `press` presses its save; `sentence` is
// what it shows of the failure; `count` is the SQL that counts the rows the write makes (variables
// ws, tenancy, unit, tag, seeded); `shown` says the page shows the one row. A dialog that closes
// at once or a page that reloads by itself (`staysOpen` false) is neither left nor pressed again.
struct Row {
    QByteArray request;
    std::function<void(Bench&, Target&)> seed;
    std::function<Route*(Bench&, const Target&)> open;
    std::function<void(Route*)> press;
    std::function<QString(Bench&, Route*)> sentence;
    QString count;
    std::function<bool(Bench&, const Target&)> shown;
    bool staysOpen = true;
};

using Rows = std::map<QString, Row>;

class Bench {
public:
    // Signs a new owner (`tag` names the address) in on the shared client, through the proxy, and
    // opens the window.
    void start(const QString& tag)
    {
        AppTheme::apply(*qApp);
        Spinner::setAnimationsEnabled(false);
        m_proxy = std::make_unique<FaultProxy>(QUrl(LocalBackend::url()));
        m_proxy->setLineDownAfterDrop(kLineDown);
        LiveSignIn::startShared(m_proxy->url());
        m_clock.emplace(ProgramClock::onBusinessDay());
        m_workspaceId = LiveSignIn::sharedOwner(tag).workspaceId;
        m_window = pageTestWindow(QSize(1100, 800));
    }
    void stop()
    {
        m_window.reset();
        m_clock.reset();
    }
    // After each row: the line is up, every page is closed and no notice is left for the next row.
    void cleanup()
    {
        waitUntil([this] { return !m_proxy->isLineDown(); });
        closeEverything();
        while (m_window->snackBars()->isShowingMessage())
            m_window->snackBars()->dismissCurrent();
    }

    // The rows of a `_data` function: each dialog with each fault, left; and, through the line
    // that stays down, pressed again.
    static void addRows(const Rows& rows)
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("fault");
        QTest::addColumn<bool>("pressedAgain");
        using F = FaultProxy::AnswerFault;
        const std::pair<const char*, F> faults[] = {
            {"dropped, resend refused", F::dropThenLineDown}, {"cut", F::cut}, {"504", F::gatewayTimeout}};
        for (const auto& [name, row] : rows) {
            for (const auto& [faultName, fault] : faults) {
                QTest::addRow("%s, %s, left", qPrintable(name), faultName) << name << int(fault) << false;
                if (row.staysOpen && fault == F::dropThenLineDown)
                    QTest::addRow("%s, %s, pressed again", qPrintable(name), faultName) << name << int(fault) << true;
            }
        }
    }

    // The walk of the current row of the table that addRows() made.
    void runRow(const Rows& rows)
    {
        QFETCH(QString, name);
        QFETCH(int, fault);
        QFETCH(bool, pressedAgain);
        try {
            walk(rows.at(name), name, FaultProxy::AnswerFault(fault), pressedAgain);
        } catch (const std::exception& error) {
            QFAIL(error.what());
        }
    }

    // What the rows use.
    FaultProxy& proxy() const { return *m_proxy; }
    Navigator* navigator() const { return m_window->navigator(); }
    SupabaseClient& client() const { return SupabaseInitializer::client(); }
    const QString& workspaceId() const { return m_workspaceId; }
    void closeEverything() { ::closeEverything(*m_window); }

    // Opens the row's page and waits for its load.
    template <class P>
    P* pushLoaded(std::unique_ptr<P> page)
    {
        m_page = page.get();
        return ::pushLoaded(*m_window, std::move(page));
    }
    template <class D>
    D* topDialog() const
    {
        return topRouteAs<D>(*m_window);
    }
    // The route of type D once it is on top.
    template <class D>
    D* awaitTop() const
    {
        D* found = nullptr;
        waitUntil([&] { return (found = topDialog<D>()) != nullptr; });
        return found;
    }
    // The page the row opened its dialog from, while none of its work is under way.
    template <class P>
    P* loadedPage() const
    {
        auto* page = qobject_cast<P*>(m_page.data());
        return page && page->tasks().liveTasks() == 0 ? page : nullptr;
    }
    Route* page() const { return m_page; }

    RentalUnit unitOf(const Target& target) const
    {
        return *awaitTask(SupabaseUnitRepository(client()).getUnit(target.tenancy.unitId));
    }
    // A deposit of ₹5,000 agreed for the target's tenancy, holding `receivedMinorUnits`; its id in
    // `target.seeded`.
    void seedDeposit(Target& target, qint64 receivedMinorUnits)
    {
        target.seeded = LedgerSeed::sqlValue(
            QStringLiteral("insert into public.security_deposits (workspace_id, unit_id, tenancy_id,\n"
                           "  agreed_amount_minor_units) values (:'ws', :'unit', :'tenancy', 500000) returning id"),
            {{QStringLiteral("ws"), m_workspaceId},
             {QStringLiteral("unit"), target.tenancy.unitId},
             {QStringLiteral("tenancy"), target.tenancy.tenancyId}});
        if (receivedMinorUnits <= 0)
            return;
        LiveClient::runSql(
            QStringLiteral("insert into public.security_deposit_transactions (workspace_id, security_deposit_id,\n"
                           "  transaction_type, amount_minor_units, transaction_date)\n"
                           "  values (:'ws', :'deposit', 'received', :'amount', :'day')"),
            {{QStringLiteral("ws"), m_workspaceId},
             {QStringLiteral("deposit"), target.seeded},
             {QStringLiteral("amount"), QString::number(receivedMinorUnits)},
             {QStringLiteral("day"), monthStart(2).toString(Qt::ISODate)}});
    }
    // Metered electricity on the target's unit, billed last month: ready for a quick reading.
    void seedMeter(const Target& target)
    {
        const QString unit = target.tenancy.unitId;
        awaitTask(SupabaseUtilityConfigRepository(client()).createConfig(
            m_workspaceId, unit, UtilityType::electricity, UtilityBillingMode::metered, QStringLiteral("M-7"),
            qint64(850), std::nullopt, std::nullopt));
        const QDate lastMonth = monthStart(1);
        awaitTask(SupabaseUtilityChargeRepository(client()).createCharge(
            m_workspaceId, unit, target.tenancy.tenancyId, UtilityType::electricity, UtilityBillingMode::metered,
            lastMonth, utilityBillingPeriodEnd(lastMonth), qint64(1000000), qint64(1200500), qint64(850), std::nullopt,
            170425));
    }

    // The sentences the rows read: the dialog's form error, or the notice of the row's page.
    static QString formError(Bench&, Route* route)
    {
        if (!route)
            return {};
        for (const FormErrorLabel* label : route->findChildren<FormErrorLabel*>()) {
            if (!label->message().isEmpty())
                return label->message();
        }
        return {};
    }
    static QString notice(Bench& bench, Route*)
    {
        SnackBarHost* host = bench.m_page ? SnackBarHost::of(bench.m_page) : nullptr;
        return host ? host->currentText() : QString();
    }

private:
    void walk(const Row& row, const QString& name, FaultProxy::AnswerFault fault, bool pressedAgain)
    {
        Target target = newTarget(name);
        if (row.seed)
            row.seed(*this, target);
        QPointer<Route> dialog = row.open(*this, target);
        QVERIFY(dialog);

        const int faultedBefore = m_proxy->faultedAnswers();
        m_proxy->faultAnswers(row.request, 1, fault);
        row.press(dialog);
        QVERIFY2(waitUntil([&] {
                     return m_proxy->faultedAnswers() > faultedBefore && (!dialog || !dialog->isSubmitting()) &&
                            !row.sentence(*this, dialog).isEmpty();
                 }),
                 "the dialog says what happened");
        QCOMPARE(row.sentence(*this, dialog), answerLost());
        QCOMPARE(m_proxy->faultedAnswers(), faultedBefore + 1);
        QCOMPARE(rowsOf(row, target), 1);
        if (row.staysOpen)
            QVERIFY2(dialog && dialog->isShown(), "the dialog keeps its values");

        // The landlord goes on once the line is back.
        QVERIFY(waitUntil([this] { return !m_proxy->isLineDown(); }));
        if (pressedAgain) {
            row.press(dialog);
            QVERIFY2(waitUntil([&] { return !dialog || !dialog->isShown(); }), "the same submission is finished");
        } else if (row.staysOpen) {
            dialog->dismiss();
        }
        QVERIFY(waitUntil([&] { return noWorkLeftOnceSheetsAreLeft(dialog); }));
        retryIfTheReloadFailed();
        QCOMPARE(rowsOf(row, target), 1);
        QVERIFY2(waitUntil([&] { return row.shown(*this, target); }), "the page shows the row");
    }

    Target newTarget(const QString& tag)
    {
        Target target;
        target.tag = tag + QStringLiteral(" ") + LedgerSeed::unknownId().left(6);
        target.tenancy = LedgerSeed::addTenancy(m_workspaceId, monthStart(2), 1000000, 1);
        for (const Tenant& tenant : awaitTask(SupabaseTenantRepository(client()).getTenants(m_workspaceId))) {
            if (tenant.activeTenancyId == target.tenancy.tenancyId)
                target.tenant = tenant;
        }
        return target;
    }

    int rowsOf(const Row& row, const Target& target) const
    {
        return LedgerSeed::sqlValue(row.count, {{QStringLiteral("ws"), m_workspaceId},
                                                {QStringLiteral("tenancy"), target.tenancy.tenancyId},
                                                {QStringLiteral("unit"), target.tenancy.unitId},
                                                {QStringLiteral("tag"), target.tag},
                                                {QStringLiteral("seeded"), target.seeded}})
            .toInt();
    }

    // A payment recorded opens its success sheet, and a queue walked on after a bill opens the next
    // unit's reading: the landlord leaves both.
    bool noWorkLeftOnceSheetsAreLeft(const Route* rowDialog) const
    {
        if (auto* sheet = topDialog<PaymentSuccessSheet>())
            sheet->dismiss();
        if (auto* next = topDialog<QuickMeterReadingScreen>(); next && next != rowDialog)
            next->dismiss();
        return noWorkLeft();
    }
    // A reload that met the line still down shows the page's error: the landlord retries.
    void retryIfTheReloadFailed()
    {
        if (!m_page)
            return;
        if (auto* retry = shownChild<AppButton>(m_page, QStringLiteral("errorStateRetry"))) {
            retry->click();
            waitUntil(noWorkLeft);
        }
    }

    std::unique_ptr<FaultProxy> m_proxy;
    std::unique_ptr<WindowLayers> m_window;
    std::optional<ClockOverride> m_clock;
    QString m_workspaceId;
    QPointer<Route> m_page;
};

} // namespace UnknownOutcomes
