/*
 * Shows the units of the current workspace, with a property filter, status chips and a text
 * search. load() reads the workspace, properties, units and tenants into the page's fields, and
 * showStatus() turns them into one of the visible states; with units to show it goes on to
 * showUnits() and from there to showList(). The property filter is applied by the read itself, so
 * changing it needs load(), while status and search narrow the units already held and need just
 * showList(). Dialogs and writes belong to the two action objects, whose signals either edit
 * m_units in place or cause a new load.
 */
#include "features/units/presentation/units_screen.h"

#include "app/navigation/shell_navigation_intent.h"
#include "app/theme/app_colors.h"
#include "core/utils/record_list_edits.h"
#include "core/utils/settled_task.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chip_group.h"
#include "core/widgets/icons.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_header.h"
#include "core/widgets/virtual_row_list.h"
#include "features/units/presentation/unit_actions.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/unit_tenancy_actions.h"
#include "features/units/presentation/units_summary_strip.h"
#include "platform/diagnostics/caught_failure.h"
#include "production/repositories/unit_failure.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

namespace {

// A card with a symbol, a sentence and a primary button, for the page's empty states.
AppCard* stateCard(const QString& symbol, const QColor& symbolColor, QLabel* text, AppButton* action)
{
    // The card's layout takes over `text` and `action`; a caller may keep its pointer to change
    // the text later, as showStatus() does with m_emptyUnitsText.
    auto* card = new AppCard(nullptr, 24);
    auto* icon = new QLabel;
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(Icons::pixmap(symbol, symbolColor, 36, card->devicePixelRatioF()));
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    card->contentLayout()->setSpacing(14);
    card->contentLayout()->addWidget(icon);
    card->contentLayout()->addWidget(text);
    card->contentLayout()->addWidget(action, 0, Qt::AlignHCenter);
    return card;
}

// Shared by the header's button and the one in the first-unit card, which differ in object name;
// the caller sets the action.
AppButton* addUnitButton(const QString& objectName)
{
    auto* button = new AppButton(QStringLiteral("Add Unit"));
    button->setSymbol(QStringLiteral("add"));
    button->setObjectName(objectName);
    return button;
}

} // namespace

// Takes the property filter from the navigation intent in the initializer list, before the body
// clears it there. The widgets are built once; later calls change their visibility and replace the
// summary strip and the list.
UnitsScreen::UnitsScreen(QWidget* parent)
    : Page(parent)
    , m_propertyFilterId(ShellNavigationIntent::unitsPropertyFilter().value())
    , m_unitActions(new UnitActions(*this, this))
    , m_tenancyActions(new UnitTenancyActions(*this, this))
    , m_addButton(addUnitButton(QStringLiteral("addUnitButton")))
    , m_view(new LoadStateView)
    , m_emptyUnitsText(new QLabel)
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
    , m_search(new AppTextField)
    , m_propertyChip(new QFrame)
    , m_propertyChipText(new QLabel)
{
    setObjectName(QStringLiteral("unitsScreen"));
    // The filter applies to this visit only: a later visit through the sidebar lists every unit.
    ShellNavigationIntent::unitsPropertyFilter().set(std::nullopt);

    // These three signals carry enough to correct m_units without a read. They go through
    // showStatus() rather than showList(), because the first unit added or the last one archived
    // also switches between the empty card and the list, and the summary strip has to be counted
    // again.
    connect(m_unitActions, &UnitActions::unitAdded, this, [this](const RentalUnit& unit) {
        m_units.append(unit);
        showStatus();
    });
    connect(m_unitActions, &UnitActions::unitSaved, this, [this](const RentalUnit& unit) {
        replaceRecord(m_units, unit);
        showStatus();
    });
    connect(m_unitActions, &UnitActions::unitArchived, this, [this](const QString& unitId) {
        removeRecord(m_units, unitId);
        showStatus();
    });
    // Here the signal does not say what changed, so the lists are read again.
    connect(m_unitActions, &UnitActions::unitsMayHaveChanged, this, [this] { load(); });
    connect(m_tenancyActions, &UnitTenancyActions::tenanciesChanged, this, [this] { load(); });

    auto* scroll = new MaxWidthColumn(1100, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    QVBoxLayout* column = scroll->columnLayout();
    column->setSpacing(20);

    auto* header = new PageHeader(QStringLiteral("Units"), QStringLiteral("Track every unit across your properties."));
    m_addButton->setAction([this] { startOnce<&UnitsScreen::addUnit>(*this); });
    header->addAction(m_addButton);
    column->addWidget(header);
    m_view->setRetryAction([this] { load(); });
    column->addWidget(m_view, 1);

    // The loaded page: the way to the properties page, the first-unit card or the units.
    auto* loaded = new QWidget;
    // showStatus() shows exactly one of this column's three children once loaded, and none of them
    // while loading or after a failure.
    auto* loadedColumn = new QVBoxLayout(loaded);
    loadedColumn->setContentsMargins(0, 0, 0, 0);
    m_view->setContent(loaded);

    auto* noPropertiesText = new QLabel(QStringLiteral("Add a property before adding units."));
    auto* goToProperties = new AppButton(QStringLiteral("Go to Properties"));
    goToProperties->setObjectName(QStringLiteral("goToPropertiesButton"));
    goToProperties->setAction([] { ShellNavigationIntent::destination().set(AppDestinationId::properties); });
    m_noProperties = stateCard(QStringLiteral("apartment"), color(AppColors::faint), noPropertiesText, goToProperties);
    m_noProperties->setObjectName(QStringLiteral("noPropertiesState"));
    loadedColumn->addWidget(m_noProperties);

    AppButton* emptyAdd = addUnitButton(QStringLiteral("emptyAddUnitButton"));
    emptyAdd->setAction([this] { startOnce<&UnitsScreen::addUnit>(*this); });
    m_emptyUnitsText->setObjectName(QStringLiteral("emptyUnitsText"));
    m_emptyUnits = stateCard(QStringLiteral("door_front"), color(AppColors::faint), m_emptyUnitsText, emptyAdd);
    m_emptyUnits->setObjectName(QStringLiteral("emptyUnitsState"));
    loadedColumn->addWidget(m_emptyUnits);

    // The loaded units: the summary strip (index 0), the filter bar and the list (index 2).
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(16);
    // An empty widget holds index 0 until showUnits() puts the strip there. Together with the one
    // added after the filter bar it keeps the bar at index 1 and the list's place at index 2,
    // which takeAt() and insertWidget() rely on.
    m_contentLayout->addWidget(new QWidget);
    auto* filterBar = new QWidget;
    auto* filterColumn = new QVBoxLayout(filterBar);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(10);
    m_search->setObjectName(QStringLiteral("unitsSearch"));
    m_search->setHint(QStringLiteral("Search by unit or property..."));
    m_search->setLeadingSymbol(QStringLiteral("search"));
    // Typing filters the units in memory; nothing is read and the strip keeps its figures.
    m_search->setOnChanged([this](const QString&) { showList(); });
    filterColumn->addWidget(m_search);

    auto* chips = new QWidget;
    chips->setAutoFillBackground(false);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // A pill as tall as the status chips beside it.
    const int chipHeight = AppFilterChip(QStringLiteral("All"), false).sizeHint().height();
    m_propertyChip->setObjectName(QStringLiteral("propertyFilterChip"));
    m_propertyChip->setFixedHeight(chipHeight);
    // The selector names the object because a QLabel is a QFrame too: a plain QFrame rule would
    // also draw the border around the text inside. Half the height rounds the ends fully, and
    // integer division keeps the radius from exceeding half: a height of 31 gives 15.
    m_propertyChip->setStyleSheet(
        QStringLiteral("QFrame#propertyFilterChip { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(StatusColors::primary.panelColor().name(), StatusColors::primary.borderColor().name())
            .arg(chipHeight / 2));
    auto* propertyChipRow = new QHBoxLayout(m_propertyChip);
    propertyChipRow->setContentsMargins(12, 0, 6, 0);
    propertyChipRow->setSpacing(4);
    m_propertyChipText->setObjectName(QStringLiteral("propertyFilterChipText"));
    m_propertyChipText->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(color(AppColors::primary).name()));
    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("propertyFilterClear"));
    clear->setProperty("variant", "icon");
    clear->setIcon(Icons::icon(QStringLiteral("close"), color(AppColors::primary)));
    clear->setIconSize(QSize(14, 14));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setAccessibleName(clear->toolTip());
    clear->setCursor(Qt::PointingHandCursor);
    connect(clear, &QToolButton::clicked, this, [this] { clearPropertyFilter(); });
    propertyChipRow->addWidget(m_propertyChipText);
    propertyChipRow->addWidget(clear);
    chipRow->addWidget(m_propertyChip);
    // The order must match the numeric values of StatusFilter, since statusChip() and
    // setStatusFilter() use the value as an index into m_statusChips.
    const std::pair<StatusFilter, const char*> filters[] = {
        {StatusFilter::all, "All"}, {StatusFilter::occupied, "Occupied"}, {StatusFilter::vacant, "Vacant"}};
    auto* statusChips = new ChipGroup(QStringLiteral("Status"));
    for (const auto& [filter, label] : filters) {
        auto* chip = new AppFilterChip(QString::fromLatin1(label), filter == m_statusFilter);
        chip->setTapAction([this, filter] { setStatusFilter(filter); });
        statusChips->addChip(chip);
        m_statusChips.append(chip);
    }
    chipRow->addWidget(statusChips, 1, Qt::AlignVCenter);
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("unitsChipRow"));
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Measured after the chips have been added. Vertical scrolling is off, so the height has to
    // hold the whole row: a hint of 32 gives 46, and a horizontal bar can take 14 pixels before it
    // cuts into the chips.
    chipScroll->setFixedHeight(chips->sizeHint().height() + 14);
    filterColumn->addWidget(chipScroll);
    m_contentLayout->addWidget(filterBar);
    m_contentLayout->addWidget(new QWidget);
    loadedColumn->addWidget(m_content);
    loadedColumn->addStretch(1);

    // Hides the three loaded states before the first read, as they were built without a visibility
    // of their own.
    showStatus();
    load();
}

UnitsScreen::~UnitsScreen() = default;

ErrorStateCard* UnitsScreen::errorCard() const
{
    return m_view->errorCard();
}

// Decides both the Occupied and the Vacant chip: a unit that is not occupied counts as vacant
// there.
bool UnitsScreen::isOccupied(const RentalUnit& unit)
{
    return unit.occupancy == UnitOccupancyStatus::occupied;
}

// The strip is deleted and made anew by each showUnits(), so a pointer from here should not be
// kept across a load or an edit.
UnitsSummaryStrip* UnitsScreen::summaryStrip() const
{
    return m_strip;
}

// Looks the id up in the loaded properties. Nothing comes back both when no filter is set and when
// the id is not among them, for example before the first load; m_propertyFilterId can therefore be
// set while this is empty.
std::optional<Property> UnitsScreen::propertyFilter() const
{
    if (!m_propertyFilterId) {
        return std::nullopt;
    }
    for (const Property& property : m_properties) {
        if (property.id == *m_propertyFilterId) {
            return property;
        }
    }
    return std::nullopt;
}

// Applies status and search together and keeps the order of m_units. With Occupied chosen and " 2b
// " typed, the query becomes "2b": an occupied "Flat 2B" passes, a vacant "Shop 2B" does not. A
// blank search passes every unit of the chosen status.
QList<RentalUnit> UnitsScreen::filtered() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<RentalUnit> passing;
    for (const RentalUnit& unit : m_units) {
        const bool statusPasses = m_statusFilter == StatusFilter::all ||
                                  (m_statusFilter == StatusFilter::occupied && isOccupied(unit)) ||
                                  (m_statusFilter == StatusFilter::vacant && !isOccupied(unit));
        const bool textPasses =
            query.isEmpty() || unit.label.toLower().contains(query) || unit.propertyName.toLower().contains(query);
        if (statusPasses && textPasses) {
            passing.append(unit);
        }
    }
    return passing;
}

// QList::value() gives a null pointer for an index outside the list.
AppFilterChip* UnitsScreen::statusChip(StatusFilter filter) const
{
    return m_statusChips.value(static_cast<int>(filter));
}

// Selecting by index leaves one chip selected, whichever was before. The units are already held,
// so the list is rebuilt without a read.
void UnitsScreen::setStatusFilter(StatusFilter filter)
{
    m_statusFilter = filter;
    for (int i = 0; i < m_statusChips.size(); ++i) {
        m_statusChips[i]->setSelected(i == static_cast<int>(filter));
    }
    showList();
}

// The outcome comes back through the signals of m_unitActions, not through the returned task. The
// buttons leading here are visible only when a load has succeeded and found a property.
ScopedTask<> UnitsScreen::addUnit()
{
    return m_unitActions->addUnit(m_workspaceId, m_properties, propertyFilter());
}

// The unit is taken by value, as the row it came from may be replaced while the task waits.
// m_tenants is passed as the shared list, so a tenant created in the dialog is there for the next
// one without a load.
ScopedTask<> UnitsScreen::tapUnit(RentalUnit unit)
{
    return m_tenancyActions->tapUnit(m_workspaceId, std::move(unit), m_tenants);
}

ScopedTask<> UnitsScreen::editUnit(RentalUnit unit)
{
    return m_unitActions->editUnit(std::move(unit), m_properties);
}

ScopedTask<> UnitsScreen::archiveUnit(RentalUnit unit)
{
    return m_unitActions->archiveUnit(std::move(unit));
}

ScopedTask<> UnitsScreen::startMeterReading(RentalUnit unit)
{
    return m_unitActions->startMeterReading(m_workspaceId, std::move(unit));
}

// m_units holds just the filtered property's units, so the others have to be read; rebuilding the
// list would not bring them back.
void UnitsScreen::clearPropertyFilter()
{
    m_propertyFilterId.reset();
    load();
}

// Each call takes a new generation, and after its awaits a call may touch the page only while its
// generation is still the latest. If the filter is cleared while load 1 reads one property, load 2
// starts and load 1's answer, or its failure, is dropped.
ScopedTask<> UnitsScreen::load()
{
    const int generation = m_load.start();
    showStatus();

    const auto workspaces = m_workspaceRepository.shared();
    const auto properties = m_propertyRepository.shared();
    const auto units = m_unitRepository.shared();
    const auto tenants = m_tenantRepository.shared();
    if (!workspaces || !properties || !units || !tenants) {
        // No generation check is needed here: nothing has been awaited since start(), so this load
        // is still the latest.
        m_load.setFailed(QString::fromUtf8(kSignedOutMessage));
        showStatus();
        co_return;
    }
    // Copied because the filter can be cleared during the awaits below; this load keeps asking for
    // what it started with.
    const std::optional<QString> propertyId = m_propertyFilterId;
    QString failure;
    try {
        // Awaited alone first, since the three reads need the workspace id.
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        // The three lists are read side by side.
        auto propertiesRead = properties->getProperties(workspace.id);
        auto unitsRead = units->getUnits(workspace.id, propertyId);
        auto tenantsRead = tenants->getTenants(workspace.id);
        // A failed read is noted here instead of leaving the block at its co_await, so the other
        // reads are awaited as well before the failure is thrown on to the handlers below.
        std::exception_ptr readFailure;
        QList<Property> loadedProperties = co_await settled(std::move(propertiesRead), readFailure);
        QList<RentalUnit> loadedUnits = co_await settled(std::move(unitsRead), readFailure);
        QList<Tenant> loadedTenants = co_await settled(std::move(tenantsRead), readFailure);
        if (readFailure) {
            std::rethrow_exception(readFailure);
        }
        // A later load (a filter changed meanwhile) replaces this one.
        if (!m_load.isLatest(generation)) {
            co_return;
        }
        // Set together after the last await, so the page does not mix lists from two loads. The
        // tenants are assigned into the existing shared list rather than a new one, so an action
        // still holding it sees the same tenants as the page.
        m_workspaceId = workspace.id;
        m_properties = std::move(loadedProperties);
        m_units = std::move(loadedUnits);
        *m_tenants = std::move(loadedTenants);
        m_load.setLoaded();
        showStatus();
        co_return;
    } catch (const UnitFailure& refused) {
        logCaught("Loading the units");
        // A UnitFailure brings its own text for the user; other exceptions get the general message
        // and leave their detail to the log.
        failure = refused.message();
    } catch (...) {
        logCaught("Loading the units");
        failure = QString::fromUtf8(kLoadFailedMessage);
    }
    // An outdated load that failed must not put its error over a newer one's state. After a
    // failure that does count, the lists keep their earlier contents but stay hidden until a load
    // succeeds.
    if (!m_load.isLatest(generation)) {
        co_return;
    }
    m_load.setFailed(failure);
    showStatus();
}

// Derives every visibility from m_load, m_properties and m_units, so it has to be called after a
// change to one of them. Two properties and no units, for instance, show the add button and the
// first-unit card; no properties show the way to the properties page and hide the add button.
void UnitsScreen::showStatus()
{
    const bool loaded = m_load.status() == LoadStatus::loaded;
    m_addButton->setVisible(loaded && !m_properties.isEmpty());
    m_noProperties->setVisible(loaded && m_properties.isEmpty());
    const bool noUnits = loaded && !m_properties.isEmpty() && m_units.isEmpty();
    m_emptyUnits->setVisible(noUnits);
    if (noUnits) {
        // With a filter the empty list says something about that one property, not about the whole
        // workspace, so the text names it.
        const std::optional<Property> filter = propertyFilter();
        m_emptyUnitsText->setText(filter ? filter->name + QStringLiteral(" has no units yet.")
                                         : QStringLiteral("No units added yet."));
    }
    const bool showContent = loaded && !m_properties.isEmpty() && !m_units.isEmpty();
    m_content->setVisible(showContent);
    if (showContent) {
        showUnits();
    }
    showLoadTracker(*m_view, m_load);
}

// Rebuilds what depends on the loaded units. The strip counts m_units, not filtered(): it follows
// the property filter, but not the status chips or the search.
void UnitsScreen::showUnits()
{
    auto* strip = new UnitsSummaryStrip(m_units);
    // takeAt() hands over the layout item without deleting its widget, so both are deleted here.
    // The new strip has to go in before showList() runs, or the list's index would be off by one.
    QLayoutItem* old = m_contentLayout->takeAt(0);
    if (old) {
        delete old->widget();
        delete old;
    }
    m_contentLayout->insertWidget(0, strip);
    m_strip = strip;

    const std::optional<Property> filter = propertyFilter();
    m_propertyChip->setVisible(filter.has_value());
    m_propertyChipText->setText(filter ? QStringLiteral("Property: ") + filter->name : QString());
    showList();
}

// Replaces the list widget with a new one for the units that pass, or with a message when none do.
// Called for each change of search or status and at the end of showUnits().
void UnitsScreen::showList()
{
    const QList<RentalUnit> passing = filtered();
    QWidget* list = nullptr;
    if (passing.isEmpty()) {
        list = new AppEmptyState(QStringLiteral("door_front"), QStringLiteral("No units match your filters."));
    } else {
        auto* card = new AppCard(nullptr, 0);
        card->contentLayout()->setSpacing(0);
        // The margins keep the rows clear of the card's shadow, with 4 pixels more above and
        // below.
        card->contentLayout()->setContentsMargins(AppCard::kShadow, AppCard::kShadow + 4, AppCard::kShadow,
                                                  AppCard::kShadow + 4);
        // Under a property filter the units share one property, which the chip already names, so
        // the rows leave it out.
        const bool showProperty = !m_propertyFilterId.has_value();
        auto* rows = new VirtualRowList;
        rows->setObjectName(QStringLiteral("unitRows"));
        // The builder keeps its own copy of the passing units, so its indexes stay right even if
        // m_units changes before a row is made.
        rows->setRows(static_cast<int>(passing.size()), [this, passing, showProperty](int index) {
            const RentalUnit& unit = passing.at(index);
            UnitRowActions actions;
            // A second press while the row's action runs (a double click) does nothing.
            actions.tap = [this, unit] { startOnce<&UnitsScreen::tapUnit>(*this, unit); };
            actions.edit = [this, unit] { startOnce<&UnitsScreen::editUnit>(*this, unit); };
            // Utilities and the security deposit are opened by direct calls, without the startOnce
            // guard of the other four actions.
            actions.utilities = [this, unit] { m_unitActions->openUtilities(unit); };
            actions.meterReading = [this, unit] { startOnce<&UnitsScreen::startMeterReading>(*this, unit); };
            actions.securityDeposit = [this, unit] { m_unitActions->openSecurityDeposit(unit); };
            actions.archive = [this, unit] { startOnce<&UnitsScreen::archiveUnit>(*this, unit); };
            return new UnitRow(unit, showProperty, std::move(actions));
        });
        card->contentLayout()->addWidget(rows);
        list = card;
    }
    list->setObjectName(QStringLiteral("unitsList"));
    // The old list is hidden at once but deleted later, because this can run while an action
    // started from one of its rows is still on the call stack. Hiding it keeps it from showing
    // beside the new list until then.
    QLayoutItem* old = m_contentLayout->takeAt(2);
    if (old) {
        if (QWidget* widget = old->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete old;
    }
    m_contentLayout->insertWidget(2, list);
    m_list = list;
}
