#include "features/properties/presentation/properties_screen.h"

#include "app/navigation/shell_navigation_intent.h"
#include "app/theme/app_colors.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/record_list_edits.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/chip_group.h"
#include "core/widgets/empty_action_card.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_header.h"
#include "core/widgets/record_list_body.h"
#include "core/widgets/virtual_row_list.h"
#include "features/properties/presentation/properties_summary_strip.h"
#include "features/properties/presentation/property_card.h"
#include "features/properties/presentation/property_form_dialog.h"
#include "platform/ui/archive_after_confirm.h"
#include "platform/ui/failure_message.h"
#include "production/rent_accounting/rent_accounting_loader.h"
#include "production/repositories/property_failure.h"
#include "production/repositories/request_key.h"
#include "production/repositories/write_outcome_watch.h"

#include <QVBoxLayout>

namespace {

int gridColumns(int width)
{
    return width >= 1080 ? 3 : (width >= 700 ? 2 : 1);
}

AppButton* addPropertyButton(const QString& objectName, std::function<void()> action)
{
    auto* button = new AppButton(QStringLiteral("Add Property"));
    button->setObjectName(objectName);
    button->setSymbol(QStringLiteral("add"));
    button->setAction(std::move(action));
    return button;
}

} // namespace

PropertiesScreen::PropertiesScreen(QWidget* parent)
    : Page(parent)
    , m_view(new LoadStateView)
    , m_search(new AppTextField)
{
    setObjectName(QStringLiteral("propertiesScreen"));
    auto* column = new MaxWidthColumn(1400);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(column);

    auto* header =
        new PageHeader(QStringLiteral("Properties"), QStringLiteral("Manage every rental property in one place."));
    m_addButton = addPropertyButton(QStringLiteral("addPropertyButton"),
                                    [this] { startOnce<&PropertiesScreen::addProperty>(*this); });
    header->addAction(m_addButton);
    column->columnLayout()->setSpacing(24);
    column->columnLayout()->addWidget(header);
    column->columnLayout()->addWidget(m_view, 1);

    // The loaded content: the first-property card, or the strip, the filter bar and the grid.
    auto* emptyPortfolio = new EmptyActionCard(
        QStringLiteral("apartment"), QStringLiteral("Your first property starts here."),
        QStringLiteral("Add your house, apartment, shop, PG or rental building."), QStringLiteral("Add Property"),
        [this] { startOnce<&PropertiesScreen::addProperty>(*this); });
    emptyPortfolio->setObjectName(QStringLiteral("emptyPortfolio"));
    m_portfolio =
        new RecordListBody(emptyPortfolio, 20, {QStringLiteral("apartment"), QStringLiteral("No matching properties.")},
                           QStringLiteral("propertyGrid"));

    m_search->setObjectName(QStringLiteral("propertySearchField"));
    m_search->setHint(QStringLiteral("Search by property or location..."));
    m_search->setLeadingSymbol(QStringLiteral("search"));
    m_search->setOnChanged([this](const QString&) { showGrid(); });
    auto* chips = new ChipGroup(QStringLiteral("Type"));
    const std::pair<TypeFilter, QString> chipLabels[] = {{TypeFilter::all, QStringLiteral("All")},
                                                         {TypeFilter::residential, QStringLiteral("Residential")},
                                                         {TypeFilter::commercial, QStringLiteral("Commercial")}};
    for (const auto& [filter, label] : chipLabels) {
        auto* chip = new AppFilterChip(label, filter == m_typeFilter);
        chip->setObjectName(QStringLiteral("typeChip") + label);
        chip->setTapAction([this, filter = filter] { setTypeFilter(filter); });
        chips->addChip(chip);
        m_typeChips.append(chip);
    }
    auto* filterBar = new QVBoxLayout;
    filterBar->setSpacing(12);
    filterBar->addWidget(m_search);
    filterBar->addWidget(chips);
    m_portfolio->recordsLayout()->addLayout(filterBar);

    m_view->setContent(m_portfolio);
    m_view->setRetryAction([this] { startOnce<&PropertiesScreen::load>(*this); });
    showStatus();
    load();
}

PropertiesScreen::~PropertiesScreen() = default;

PropertiesSummaryStrip* PropertiesScreen::summaryStrip() const
{
    return m_strip;
}

QWidget* PropertiesScreen::grid() const
{
    return m_portfolio->list();
}

EmptyActionCard* PropertiesScreen::emptyPortfolio() const
{
    return m_portfolio->firstRecord();
}

AppFilterChip* PropertiesScreen::typeChip(TypeFilter filter) const
{
    return m_typeChips.value(static_cast<int>(filter));
}

ScopedTask<> PropertiesScreen::load()
{
    // The workspace's whole lists are read here: the memory they leave freed goes back to the system
    // once the page has shown them.
    const FreedHeapMemoryReleaser releaser;
    const int read = m_load.start();
    showStatus();
    const auto workspaces = m_workspaceRepository.shared();
    const std::shared_ptr<PropertyRepository> propertyRepository = m_accounting.properties();
    if (!workspaces || !propertyRepository) {
        m_load.setFailed(QString::fromLatin1(kSignedOutMessage));
        showStatus();
        co_return;
    }
    QString failure;
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        PropertiesWithRent loaded;
        if (const std::shared_ptr<RentAccountingLoader> loader = m_accounting.loader()) {
            loaded = co_await loader->loadProperties(workspace.id);
        } else {
            loaded.properties = co_await propertyRepository->getProperties(workspace.id);
        }
        if (!m_load.isLatest(read)) {
            co_return;
        }
        m_workspaceId = workspace.id;
        m_properties = std::move(loaded.properties);
        m_summaries = std::move(loaded.summaries);
        m_load.setLoaded();
        showStatus();
        co_return;
    } catch (...) {
        failure = failureMessageOr<PropertyFailure>(std::current_exception(), QString::fromLatin1(kLoadFailedMessage));
    }
    if (!m_load.isLatest(read)) {
        co_return;
    }
    m_load.setFailed(failure);
    showStatus();
}

void PropertiesScreen::showStatus()
{
    const bool loaded = m_load.status() == LoadStatus::loaded;
    m_addButton->setVisible(loaded);
    if (loaded) {
        showPortfolio();
    }
    showLoadTracker(*m_view, m_load);
}

void PropertiesScreen::showPortfolio()
{
    m_portfolio->showRecords(!m_properties.isEmpty());
    delete m_strip;
    m_strip = new PropertiesSummaryStrip(m_properties);
    m_portfolio->recordsLayout()->insertWidget(0, m_strip);
    showGrid();
}

QList<Property> PropertiesScreen::filtered() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<Property> shown;
    for (const Property& property : m_properties) {
        const bool typeMatches =
            m_typeFilter == TypeFilter::all ||
            (m_typeFilter == TypeFilter::residential && property.type == PropertyType::residential) ||
            (m_typeFilter == TypeFilter::commercial && property.type == PropertyType::commercial);
        const bool textMatches =
            query.isEmpty() || property.name.toLower().contains(query) || property.location.toLower().contains(query);
        if (typeMatches && textMatches) {
            shown.append(property);
        }
    }
    return shown;
}

PropertyRentSummary PropertiesScreen::summaryFor(const QString& propertyId) const
{
    return m_summaries.value(propertyId);
}

void PropertiesScreen::showGrid()
{
    if (m_load.status() != LoadStatus::loaded) {
        return;
    }
    const QList<Property> shown = filtered();
    QWidget* cards = nullptr;
    if (!shown.isEmpty()) {
        auto* list = new VirtualRowList;
        list->setCells(
            static_cast<int>(shown.size()),
            [this, shown](int index) {
                const Property& property = shown.at(index);
                PropertyCard::Actions actions{
                    [this, property] { viewUnits(property); },
                    [this, property] { startOnce<&PropertiesScreen::editProperty>(*this, property); },
                    [this, property] { startOnce<&PropertiesScreen::archiveProperty>(*this, property); },
                };
                auto* card = new PropertyCard(property, summaryFor(property.id), std::move(actions));
                card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
                return card;
            },
            gridColumns, 16);
        cards = list;
    }
    m_portfolio->setList(cards);
}

void PropertiesScreen::setTypeFilter(TypeFilter filter)
{
    m_typeFilter = filter;
    for (int i = 0; i < m_typeChips.size(); ++i) {
        m_typeChips.at(i)->setSelected(i == static_cast<int>(filter));
    }
    showGrid();
}

void PropertiesScreen::viewUnits(const Property& property)
{
    ShellNavigationIntent::goToUnits(property.id);
}

ScopedTask<> PropertiesScreen::addProperty()
{
    const std::shared_ptr<PropertyRepository> repository = m_accounting.properties();
    if (!m_workspaceId || !repository) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    WriteOutcomeWatch outcome;
    PropertyFormDialog::Submit submit = outcome.watch(
        PropertyFormDialog::Submit([repository, workspaceId, key = newRequestKey()](PropertyFormValues values) {
            return repository->createProperty(values.name, values.type, values.location, workspaceId, key);
        }));
    Completer<Property> dialog = PropertyFormDialog::show(this, std::move(submit));
    const std::optional<Property> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the property may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    m_properties.append(*saved);
    showStatus();
}

ScopedTask<> PropertiesScreen::editProperty(Property property)
{
    const std::shared_ptr<PropertyRepository> repository = m_accounting.properties();
    if (!repository) {
        co_return;
    }
    const QString propertyId = property.id;
    WriteOutcomeWatch outcome;
    PropertyFormDialog::Submit submit =
        outcome.watch(PropertyFormDialog::Submit([repository, propertyId](PropertyFormValues values) {
            return repository->updateProperty(propertyId, values.name, values.type, values.location);
        }));
    Completer<Property> dialog = PropertyFormDialog::show(this, std::move(submit), property);
    const std::optional<Property> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the change may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    replaceRecord(m_properties, *saved);
    showStatus();
}

ScopedTask<> PropertiesScreen::archiveProperty(Property property)
{
    const std::shared_ptr<PropertyRepository> repository = m_accounting.properties();
    if (!repository) {
        co_return;
    }
    if (property.occupiedUnits > 0) {
        showSnackBar(QString::fromUtf8(PropertyFailure::kOccupiedUnitsMessage));
        co_return;
    }
    const QString propertyId = property.id;
    const auto archive = [repository, propertyId] { return repository->archiveProperty(propertyId); };
    const QString fallback = QString::fromLatin1(kArchiveFailedMessage);
    const bool archived = co_await archiveAfterConfirm<PropertyFailure>(*this, QStringLiteral("property"),
                                                                        property.name, archive, fallback);
    if (!archived) {
        co_return;
    }
    removeRecord(m_properties, propertyId);
    showStatus();
}
