// Starts a throw-away local back end that caps its answers at the hosted default of 1,000 rows
// (ULMORA_TEST_MAX_ROWS sets another cap, 0 none), seeds one workspace of N tenancies (2,000 unless
// --tenancies says otherwise, dashboard_seed.sql), and measures, offscreen, in a 1280 x 800 window:
//   1. the Properties, Units, Tenants and Rent pages: from the page's creation until its list is drawn (median of
//      a few opens after one warm-up), the rows made, and the process's resident memory;
//   2. the same list made the way it was before, one row widget for every record, beside the list
//      that makes only the rows in view: time and resident memory;
//   3. search texts and filter chips on each loaded page: from the change until the list is drawn;
//   4. scrolling each page from its top to its end a view at a time: each step until it is drawn;
//   5. assistive technology reading the list: its items counted and every item's name read, made
//      or not;
// and 3 and 4 again with assistive technology listening (the window's accessibility events sent as
// to a screen reader). The heap is set up as the program sets it up.
#include "app/ulmora_app.h"
#include "core/utils/heap_tuning.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/divider.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/virtual_row_list.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/tenants/presentation/tenant_row.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "features/units/presentation/units_screen.h"

#include "bench_common.h"
#include "support/ledger_seed.h"
#include "support/live_sign_in.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using Bench::median;

namespace {

constexpr int kRuns = 5;

// Resident memory now, in MiB.
double residentMiB()
{
    return static_cast<double>(Bench::residentKiB()) / 1024.0;
}

// Runs the event loop until `done` or a minute has gone; false on the minute.
bool waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 60000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Lets every posted event happen as the event loop would, the deletes of what was let go
// (deleteLater: the rows a list drops, the page a new one replaced) among them, then draws the
// window now. Outside an event loop the deletes would wait for good.
void drawNow(QWidget& window)
{
    QApplication::processEvents();
    QApplication::sendPostedEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window.repaint();
}

// The widgets that exist now.
qsizetype widgetCount()
{
    return QApplication::allWidgets().size();
}

struct PageRun {
    QWidget* screen = nullptr;
    double openMs = 0;
    int rowsMade = 0;
    int rowsListed = 0;
};

struct ListPage {
    const char* name;
    std::function<QWidget*()> make;
    std::function<bool(QWidget*)> loaded;
    std::function<VirtualRowList*(QWidget*)> rows;
    // Changes of the search text or the filter chips, in pairs: each second one undoes the first.
    std::vector<std::pair<const char*, std::function<void(QWidget*)>>> changes;
};

PageRun openOnce(const ListPage& page, UlmoraApp& window)
{
    QElapsedTimer timer;
    timer.start();
    PageRun run;
    run.screen = page.make();
    window.setHome(run.screen);
    if (!waitFor([&] { return page.loaded(run.screen); }))
        throw std::runtime_error(std::string(page.name) + " did not load");
    drawNow(window);
    run.openMs = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    if (VirtualRowList* rows = page.rows(run.screen)) {
        run.rowsMade = static_cast<int>(rows->madeRows().size());
        run.rowsListed = rows->count();
    }
    return run;
}

// The scroll area that scrolls the list up and down.
QScrollBar* pageScrollBar(QWidget* list)
{
    for (QWidget* widget = list; widget; widget = widget->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(widget); area && area->verticalScrollBar()->maximum() > 0)
            return area->verticalScrollBar();
    }
    return nullptr;
}

void measureChanges(const ListPage& page, QWidget* screen, QWidget& window)
{
    std::vector<std::vector<double>> times(page.changes.size());
    std::vector<int> listed(page.changes.size());
    for (int run = 0; run < kRuns; ++run) {
        for (std::size_t i = 0; i < page.changes.size(); ++i) {
            QElapsedTimer timer;
            timer.start();
            page.changes[i].second(screen);
            drawNow(window);
            times[i].push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
            VirtualRowList* rows = page.rows(screen);
            listed[i] = rows ? rows->count() : 0;
        }
    }
    for (std::size_t i = 0; i < page.changes.size(); ++i)
        std::printf("           %-20s %6.1f ms median, %d rows listed\n", page.changes[i].first, median(times[i]),
                    listed[i]);
}

// From the top to the end of the list a view at a time, and back to the top.
void measureScrolling(VirtualRowList* rows, QWidget& window)
{
    QScrollBar* bar = rows ? pageScrollBar(rows) : nullptr;
    if (!bar)
        return;
    bar->setValue(0);
    drawNow(window);
    releaseFreedHeapMemory();
    const double residentBefore = residentMiB();
    std::vector<double> steps;
    int mostMade = 0;
    while (bar->value() < bar->maximum()) {
        QElapsedTimer timer;
        timer.start();
        bar->setValue(bar->value() + bar->pageStep());
        drawNow(window);
        steps.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        mostMade = std::max(mostMade, static_cast<int>(rows->madeRows().size()));
    }
    bar->setValue(0);
    drawNow(window);
    releaseFreedHeapMemory();
    std::printf("           %-20s %6.1f ms median, %.1f ms at most a view, %zu views, at most %d rows made; "
                "resident memory %+.1f MiB, %lld widgets\n",
                "scrolling", median(steps), *std::max_element(steps.begin(), steps.end()), steps.size(), mostMade,
                residentMiB() - residentBefore, static_cast<long long>(widgetCount()));
}

// What a screen reader does on coming to the list: counts its items and reads each one's name.
void measureReading(VirtualRowList* rows)
{
    if (!rows)
        return;
    releaseFreedHeapMemory();
    const double residentBefore = residentMiB();
    QElapsedTimer timer;
    timer.start();
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
    const int count = list->childCount();
    int named = 0;
    for (int index = 0; index < count; ++index) {
        QAccessibleInterface* item = list->child(index);
        if (item && !item->text(QAccessible::Name).isEmpty())
            ++named;
    }
    const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    releaseFreedHeapMemory();
    std::printf("           %-20s %6.0f ms for %d items, %d named, %lld rows made; resident memory %+.1f MiB\n",
                "every item read", ms, count, named, static_cast<long long>(rows->madeRows().size()),
                residentMiB() - residentBefore);
}

void measurePage(const ListPage& page)
{
    UlmoraApp window;
    window.resize(1280, 800);
    window.show();
    openOnce(page, window); // warm-up
    std::vector<double> opens;
    PageRun last;
    for (int i = 0; i < kRuns; ++i) {
        last = openOnce(page, window);
        opens.push_back(last.openMs);
    }
    std::printf("%-10s open %6.0f ms median (%.0f..%.0f), %d rows listed, %d made; resident %.1f MiB\n", page.name,
                median(opens), *std::min_element(opens.begin(), opens.end()),
                *std::max_element(opens.begin(), opens.end()), last.rowsListed, last.rowsMade, residentMiB());
    measureChanges(page, last.screen, window);
    measureScrolling(page.rows(last.screen), window);
    measureReading(page.rows(last.screen));

    // As under a screen reader: every accessibility event of the window goes out.
    QAccessible::installUpdateHandler([](QAccessibleEvent* event) { event->accessibleInterface(); });
    QAccessible::setActive(true);
    std::printf("           with assistive technology listening:\n");
    measureChanges(page, last.screen, window);
    measureScrolling(page.rows(last.screen), window);
    QAccessible::setActive(false);
    QAccessible::installUpdateHandler(nullptr);
}

// The tenants list as it was made before: a row widget for every tenant, with a divider between.
void compareListMaking(const QList<Tenant>& tenants)
{
    for (int way = 0; way < 2; ++way) {
        releaseFreedHeapMemory();
        const double before = residentMiB();
        QElapsedTimer timer;
        timer.start();
        MaxWidthColumn column(1100);
        column.resize(1280, 800);
        auto* card = new AppCard(nullptr, 0);
        if (way == 0) {
            card->contentLayout()->setSpacing(0);
            for (const Tenant& tenant : tenants) {
                if (card->contentLayout()->count() > 0)
                    card->contentLayout()->addWidget(new Divider);
                card->contentLayout()->addWidget(new TenantRow(tenant, {[] {}, [] {}, [] {}}));
            }
        } else {
            auto* rows = new VirtualRowList;
            rows->setRows(static_cast<int>(tenants.size()), [tenants](int index) {
                return new TenantRow(tenants.at(index), {[] {}, [] {}, [] {}});
            });
            card->contentLayout()->addWidget(rows);
        }
        column.columnLayout()->addWidget(card);
        column.show();
        drawNow(column);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        std::printf("%s: %lld tenant rows made and drawn in %.0f ms, resident memory +%.1f MiB\n",
                    way == 0 ? "every row a widget     " : "only the rows in view  ",
                    static_cast<long long>(tenants.size()), ms, residentMiB() - before);
    }
}

void setSearch(QWidget* screen, const char* text)
{
    screen->findChild<AppTextField*>()->lineEdit()->setText(QString::fromLatin1(text));
}

void runBenchmark(int tenancies)
{
    Bench::printAnswerCap();
    const LedgerSeed::Owner owner = Bench::seedWorkspace(QStringLiteral("list-pages-bench"), tenancies).owner;
    std::printf("seeded %d tenancies; resident %.1f MiB\n", tenancies, residentMiB());

    LiveSignIn::signInShared(owner.email);

    const std::vector<ListPage> pages = {
        {"Properties",
         [] { return new PropertiesScreen; },
         [](QWidget* w) {
             auto* s = qobject_cast<PropertiesScreen*>(w);
             return s && s->status() == PropertiesScreen::LoadStatus::loaded;
         },
         [](QWidget* w) {
             auto* s = qobject_cast<PropertiesScreen*>(w);
             return s ? qobject_cast<VirtualRowList*>(s->grid()) : nullptr;
         },
         {{"search \"Block 1\"", [](QWidget* w) { setSearch(w, "Block 1"); }},
          {"search cleared", [](QWidget* w) { setSearch(w, ""); }},
          {"chip Commercial",
           [](QWidget* w) {
               qobject_cast<PropertiesScreen*>(w)->typeChip(PropertiesScreen::TypeFilter::commercial)->click();
           }},
          {"chip All",
           [](QWidget* w) {
               qobject_cast<PropertiesScreen*>(w)->typeChip(PropertiesScreen::TypeFilter::all)->click();
           }}}},
        {"Units",
         [] { return new UnitsScreen; },
         [](QWidget* w) {
             auto* s = qobject_cast<UnitsScreen*>(w);
             return s && s->status() == UnitsScreen::LoadStatus::loaded;
         },
         [](QWidget* w) {
             auto* s = qobject_cast<UnitsScreen*>(w);
             return s && s->unitsList() ? s->unitsList()->findChild<VirtualRowList*>() : nullptr;
         },
         {{"search \"U-1\"", [](QWidget* w) { setSearch(w, "U-1"); }},
          {"search cleared", [](QWidget* w) { setSearch(w, ""); }},
          {"chip Vacant",
           [](QWidget* w) { qobject_cast<UnitsScreen*>(w)->setStatusFilter(UnitsScreen::StatusFilter::vacant); }},
          {"chip All",
           [](QWidget* w) { qobject_cast<UnitsScreen*>(w)->setStatusFilter(UnitsScreen::StatusFilter::all); }}}},
        {"Tenants",
         [] { return new TenantsScreen; },
         [](QWidget* w) {
             auto* s = qobject_cast<TenantsScreen*>(w);
             return s && s->status() == TenantsScreen::LoadStatus::loaded;
         },
         [](QWidget* w) {
             auto* s = qobject_cast<TenantsScreen*>(w);
             return s && s->list() ? s->list()->findChild<VirtualRowList*>() : nullptr;
         },
         {{"search \"Tenant 1\"", [](QWidget* w) { setSearch(w, "Tenant 1"); }},
          {"search cleared", [](QWidget* w) { setSearch(w, ""); }}}},
        {"Rent",
         [] { return new RentScreen; },
         [](QWidget* w) {
             auto* s = qobject_cast<RentScreen*>(w);
             return s && s->loadStatus() == RentScreen::LoadStatus::loaded;
         },
         [](QWidget* w) {
             return qobject_cast<RentScreen*>(w) ? w->findChild<VirtualRowList*>(QStringLiteral("rentRows")) : nullptr;
         },
         {{"chip Overdue",
           [](QWidget* w) { qobject_cast<RentScreen*>(w)->setStatusFilter(RentStatusFilter::overdue); }},
          {"chip All", [](QWidget* w) { qobject_cast<RentScreen*>(w)->setStatusFilter(RentStatusFilter::all); }},
          {"search \"Tenant 1\"", [](QWidget* w) { setSearch(w, "Tenant 1"); }},
          {"search cleared", [](QWidget* w) { setSearch(w, ""); }}}},
    };
    for (const ListPage& page : pages)
        measurePage(page);

    UlmoraApp window;
    auto* tenantsPage = new TenantsScreen;
    window.setHome(tenantsPage);
    waitFor([&] { return tenantsPage->status() == TenantsScreen::LoadStatus::loaded; });
    const QList<Tenant> tenants = tenantsPage->tenants();
    compareListMaking(tenants);
    compareListMaking(tenants);
}

} // namespace

int main(int argc, char** argv)
{
    Bench::startLikeTheProgram();
    QApplication app(argc, argv);
    return Bench::runWithTenancies(argc, argv, runBenchmark);
}
