#include "features/units/presentation/units_screen.h"

#include "app/navigation/shell_navigation_intent.h"
#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/divider.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/icons.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_header.h"
#include "core/widgets/spinner.h"
#include "features/rent/presentation/move_out_settlement_screen.h"
#include "features/security_deposits/presentation/unit_security_deposit_screen.h"
#include "features/units/presentation/tenancy_details_dialog.h"
#include "features/units/presentation/tenancy_form_dialog.h"
#include "features/units/presentation/unit_form_dialog.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_summary_strip.h"
#include "features/utilities/presentation/meter_reading_flow.h"
#include "features/utilities/presentation/unit_utilities_screen.h"
#include "features/utilities/presentation/utility_submit_handlers.h"
#include "platform/ui/archive_confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "production/repositories/unit_failure.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

// Thrown to a dialog whose page has gone: the dialog is closing too and shows nothing.
std::runtime_error pageGone()
{
    return std::runtime_error("The units page is no longer shown.");
}

// A card with a symbol, a sentence and a primary button, for the page's empty states.
AppCard* stateCard(const QString& symbol, const QColor& symbolColor, QLabel* text, AppButton* action)
{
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

AppButton* addUnitButton(const QString& objectName)
{
    auto* button = new AppButton(QStringLiteral("Add Unit"));
    button->setSymbol(QStringLiteral("add"));
    button->setObjectName(objectName);
    return button;
}

bool isOccupied(const RentalUnit& unit)
{
    return unit.occupancy == UnitOccupancyStatus::occupied;
}

// The tenant record the move-out settlement is opened with: the tenant of this tenancy, with the
// tenancy, its unit and its agreed rent (a tenant may hold several tenancies).
Tenant tenantOfTenancy(const RentalUnit& unit, const Tenancy& tenancy, const QList<Tenant>& tenants)
{
    Tenant tenant;
    tenant.id = tenancy.tenantId;
    tenant.fullName = unit.tenantFullName.value_or(QString());
    for (const Tenant& known : tenants) {
        if (known.id == tenancy.tenantId) {
            tenant = known;
            break;
        }
    }
    tenant.activeTenancyId = tenancy.id;
    tenant.unitId = unit.id;
    tenant.unitLabel = unit.label;
    tenant.propertyId = unit.propertyId;
    tenant.propertyName = unit.propertyName;
    tenant.agreedRent = tenancy.agreedRentMinorUnits / 100;
    return tenant;
}

} // namespace

UnitsScreen::UnitsScreen(QWidget* parent)
    : Page(parent)
    , m_propertyFilterId(ShellNavigationIntent::unitsPropertyFilter().value())
    , m_addButton(addUnitButton(QStringLiteral("addUnitButton")))
    , m_spinner(new Spinner(32))
    , m_errorCard(new ErrorStateCard)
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

    auto* scroll = new MaxWidthColumn(1100, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);
    QVBoxLayout* column = scroll->columnLayout();
    column->setSpacing(20);

    auto* header = new PageHeader(QStringLiteral("Units"), QStringLiteral("Track every unit across your properties."));
    m_addButton->setAction([this] { addUnit(); });
    header->addAction(m_addButton);
    column->addWidget(header);

    m_spinner->setObjectName(QStringLiteral("unitsSpinner"));
    column->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_errorCard->setObjectName(QStringLiteral("unitsError"));
    m_errorCard->setRetryAction([this] { load(); });
    column->addWidget(m_errorCard);

    auto* noPropertiesText = new QLabel(QStringLiteral("Add a property before adding units."));
    auto* goToProperties = new AppButton(QStringLiteral("Go to Properties"));
    goToProperties->setObjectName(QStringLiteral("goToPropertiesButton"));
    goToProperties->setAction([] { ShellNavigationIntent::destination().set(AppDestinationId::properties); });
    m_noProperties = stateCard(QStringLiteral("apartment"), color(AppColors::faint), noPropertiesText, goToProperties);
    m_noProperties->setObjectName(QStringLiteral("noPropertiesState"));
    column->addWidget(m_noProperties);

    AppButton* emptyAdd = addUnitButton(QStringLiteral("emptyAddUnitButton"));
    emptyAdd->setAction([this] { addUnit(); });
    m_emptyUnitsText->setObjectName(QStringLiteral("emptyUnitsText"));
    m_emptyUnits = stateCard(QStringLiteral("door_front"), color(AppColors::faint), m_emptyUnitsText, emptyAdd);
    m_emptyUnits->setObjectName(QStringLiteral("emptyUnitsState"));
    column->addWidget(m_emptyUnits);

    // The loaded units: the summary strip (index 0), the filter bar and the list (index 2).
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(16);
    m_contentLayout->addWidget(new QWidget);
    auto* filterBar = new QWidget;
    auto* filterColumn = new QVBoxLayout(filterBar);
    filterColumn->setContentsMargins(0, 0, 0, 0);
    filterColumn->setSpacing(10);
    m_search->setObjectName(QStringLiteral("unitsSearch"));
    m_search->setHint(QStringLiteral("Search by unit or property..."));
    m_search->setLeadingSymbol(QStringLiteral("search"));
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
    m_propertyChip->setStyleSheet(
        QStringLiteral("QFrame#propertyFilterChip { background: %1; border: 1px solid %2; border-radius: %3px; }")
            .arg(StatusColors::primary.panelColor().name(), StatusColors::primary.borderColor().name())
            .arg(chipHeight / 2));
    auto* propertyChipRow = new QHBoxLayout(m_propertyChip);
    propertyChipRow->setContentsMargins(12, 0, 6, 0);
    propertyChipRow->setSpacing(4);
    m_propertyChipText->setObjectName(QStringLiteral("propertyFilterChipText"));
    m_propertyChipText->setStyleSheet(QStringLiteral("color: %1; font-weight: 600;").arg(color(AppColors::primary).name()));
    auto* clear = new QToolButton;
    clear->setObjectName(QStringLiteral("propertyFilterClear"));
    clear->setProperty("variant", "icon");
    clear->setIcon(Icons::icon(QStringLiteral("close"), color(AppColors::primary)));
    clear->setIconSize(QSize(14, 14));
    clear->setToolTip(QStringLiteral("Clear"));
    clear->setCursor(Qt::PointingHandCursor);
    connect(clear, &QToolButton::clicked, this, [this] { clearPropertyFilter(); });
    propertyChipRow->addWidget(m_propertyChipText);
    propertyChipRow->addWidget(clear);
    chipRow->addWidget(m_propertyChip);
    const std::pair<StatusFilter, const char*> filters[] = {
        {StatusFilter::all, "All"}, {StatusFilter::occupied, "Occupied"}, {StatusFilter::vacant, "Vacant"}};
    for (const auto& [filter, label] : filters) {
        auto* chip = new AppFilterChip(QString::fromLatin1(label), filter == m_statusFilter);
        chip->setTapAction([this, filter] { setStatusFilter(filter); });
        chipRow->addWidget(chip);
        m_statusChips.append(chip);
    }
    chipRow->addStretch(1);
    auto* chipScroll = new QScrollArea;
    chipScroll->setObjectName(QStringLiteral("unitsChipRow"));
    chipScroll->setWidget(chips);
    chipScroll->setWidgetResizable(true);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setFixedHeight(chips->sizeHint().height() + 14);
    filterColumn->addWidget(chipScroll);
    m_contentLayout->addWidget(filterBar);
    m_contentLayout->addWidget(new QWidget);
    column->addWidget(m_content);
    column->addStretch(1);

    showStatus();
    load();
}

UnitsScreen::~UnitsScreen() = default;

UnitsSummaryStrip* UnitsScreen::summaryStrip() const
{
    return m_strip;
}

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

QList<RentalUnit> UnitsScreen::filtered() const
{
    const QString query = m_search->text().trimmed().toLower();
    QList<RentalUnit> passing;
    for (const RentalUnit& unit : m_units) {
        const bool statusPasses = m_statusFilter == StatusFilter::all ||
                                  (m_statusFilter == StatusFilter::occupied && isOccupied(unit)) ||
                                  (m_statusFilter == StatusFilter::vacant && !isOccupied(unit));
        const bool textPasses = query.isEmpty() || unit.label.toLower().contains(query) ||
                                unit.propertyName.toLower().contains(query);
        if (statusPasses && textPasses) {
            passing.append(unit);
        }
    }
    return passing;
}

AppFilterChip* UnitsScreen::statusChip(StatusFilter filter) const
{
    return m_statusChips.value(static_cast<int>(filter));
}

void UnitsScreen::setStatusFilter(StatusFilter filter)
{
    m_statusFilter = filter;
    for (int i = 0; i < m_statusChips.size(); ++i) {
        m_statusChips[i]->setSelected(i == static_cast<int>(filter));
    }
    showList();
}

void UnitsScreen::clearPropertyFilter()
{
    m_propertyFilterId.reset();
    load();
}

QCoro::Task<void> UnitsScreen::load()
{
    const int generation = ++m_loadGeneration;
    m_status = LoadStatus::loading;
    m_errorText.clear();
    showStatus();

    SupabaseWorkspaceRepository* workspaces = m_workspaceRepository.get();
    SupabasePropertyRepository* properties = m_propertyRepository.get();
    SupabaseUnitRepository* units = m_unitRepository.get();
    SupabaseTenantRepository* tenants = m_tenantRepository.get();
    if (!workspaces || !properties || !units || !tenants) {
        m_status = LoadStatus::error;
        m_errorText = QString::fromUtf8(kSignedOutMessage);
        showStatus();
        co_return;
    }
    QPointer<UnitsScreen> self(this);
    const std::optional<QString> propertyId = m_propertyFilterId;
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        if (!self || !self->isShown()) {
            co_return;
        }
        QList<Property> loadedProperties = co_await properties->getProperties(workspace.id);
        if (!self || !self->isShown()) {
            co_return;
        }
        QList<RentalUnit> loadedUnits = co_await units->getUnits(workspace.id, propertyId);
        if (!self || !self->isShown()) {
            co_return;
        }
        QList<Tenant> loadedTenants = co_await tenants->getTenants(workspace.id);
        if (!self || !self->isShown() || generation != self->m_loadGeneration) {
            co_return;
        }
        self->m_workspaceId = workspace.id;
        self->m_properties = std::move(loadedProperties);
        self->m_units = std::move(loadedUnits);
        self->m_tenants = std::move(loadedTenants);
        self->m_status = LoadStatus::loaded;
        self->showStatus();
    } catch (const UnitFailure& failure) {
        if (!self || !self->isShown() || generation != self->m_loadGeneration) {
            co_return;
        }
        self->m_status = LoadStatus::error;
        self->m_errorText = failure.message();
        self->showStatus();
    } catch (...) {
        if (!self || !self->isShown() || generation != self->m_loadGeneration) {
            co_return;
        }
        self->m_status = LoadStatus::error;
        self->m_errorText = QString::fromUtf8(kLoadFailedMessage);
        self->showStatus();
    }
}

void UnitsScreen::showStatus()
{
    const bool loaded = m_status == LoadStatus::loaded;
    m_addButton->setVisible(loaded && !m_properties.isEmpty());
    m_spinner->setVisible(m_status == LoadStatus::loading);
    m_errorCard->setVisible(m_status == LoadStatus::error);
    m_errorCard->setMessage(m_errorText);
    m_noProperties->setVisible(loaded && m_properties.isEmpty());
    const bool noUnits = loaded && !m_properties.isEmpty() && m_units.isEmpty();
    m_emptyUnits->setVisible(noUnits);
    if (noUnits) {
        const std::optional<Property> filter = propertyFilter();
        m_emptyUnitsText->setText(filter ? filter->name + QStringLiteral(" has no units yet.")
                                         : QStringLiteral("No units added yet."));
    }
    const bool showContent = loaded && !m_properties.isEmpty() && !m_units.isEmpty();
    m_content->setVisible(showContent);
    if (showContent) {
        showUnits();
    }
}

void UnitsScreen::showUnits()
{
    auto* strip = new UnitsSummaryStrip(m_units);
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

void UnitsScreen::showList()
{
    const QList<RentalUnit> passing = filtered();
    QWidget* list = nullptr;
    if (passing.isEmpty()) {
        list = new AppEmptyState(QStringLiteral("door_front"), QStringLiteral("No units match your filters."));
    } else {
        auto* card = new AppCard(nullptr, 0);
        card->contentLayout()->setSpacing(0);
        card->contentLayout()->setContentsMargins(AppCard::kShadow, AppCard::kShadow + 4, AppCard::kShadow,
                                                  AppCard::kShadow + 4);
        const bool showProperty = !m_propertyFilterId.has_value();
        QPointer<UnitsScreen> self(this);
        for (int i = 0; i < passing.size(); ++i) {
            const RentalUnit& unit = passing[i];
            if (i > 0) {
                card->contentLayout()->addWidget(new Divider);
            }
            UnitRowActions actions;
            actions.tap = [self, unit] { if (self) self->tapUnit(unit); };
            actions.edit = [self, unit] { if (self) self->editUnit(unit); };
            actions.utilities = [self, unit] { if (self) self->openUtilities(unit); };
            actions.meterReading = [self, unit] { if (self) self->startMeterReading(unit); };
            actions.securityDeposit = [self, unit] { if (self) self->openSecurityDeposit(unit); };
            actions.archive = [self, unit] { if (self) self->archiveUnit(unit); };
            card->contentLayout()->addWidget(new UnitRow(unit, showProperty, std::move(actions)));
        }
        list = card;
    }
    list->setObjectName(QStringLiteral("unitsList"));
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

QCoro::Task<void> UnitsScreen::tapUnit(RentalUnit unit)
{
    if (isOccupied(unit)) {
        co_await endTenancy(unit);
    } else {
        co_await startTenancy(unit);
    }
}

QCoro::Task<void> UnitsScreen::startTenancy(RentalUnit unit)
{
    SupabaseTenancyRepository* tenancies = m_tenancyRepository.get();
    SupabaseTenantRepository* tenants = m_tenantRepository.get();
    if (!m_workspaceId || !tenancies || !tenants) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    const QString unitId = unit.id;
    QPointer<UnitsScreen> self(this);
    // Every awaited result is made in a statement of its own: GCC 12 destroys the temporaries of an
    // awaited expression twice.
    Completer<bool> dialog = TenancyFormDialog::show(
        this,
        [self, tenancies, unitId, workspaceId](TenancyStartInput input) {
            return startTenancyWith(self, tenancies, unitId, workspaceId, input.startDate.date(),
                                    input.agreedRentMinorUnits, input.dueDay, input.tenantId);
        },
        [self, tenants, workspaceId](QString fullName, std::optional<QString> phone) {
            return createTenantWith(self, tenants, workspaceId, fullName, phone);
        },
        m_tenants, unit);
    const std::optional<bool> started = co_await dialog;
    if (!self || !self->isShown() || !started.value_or(false)) {
        co_return;
    }
    co_await self->load();
}

QCoro::Task<void> UnitsScreen::startTenancyWith(QPointer<UnitsScreen> page, TenancyRepository* tenancies,
                                                QString unitId, QString workspaceId, QDate startDate,
                                                qint64 agreedRentMinorUnits, std::optional<int> dueDay,
                                                QString tenantId)
{
    if (!page) {
        throw pageGone();
    }
    co_await tenancies->startTenancy(unitId, tenantId, startDate, agreedRentMinorUnits, dueDay, workspaceId);
}

QCoro::Task<Tenant> UnitsScreen::createTenantWith(QPointer<UnitsScreen> page, TenantRepository* tenants,
                                                  QString workspaceId, QString fullName, std::optional<QString> phone)
{
    if (!page) {
        throw pageGone();
    }
    Tenant tenant = co_await tenants->createTenant(fullName, phone, workspaceId);
    // Offered again by a later tenancy dialog, even when this one is cancelled.
    if (page && page->isShown()) {
        page->m_tenants.append(tenant);
    }
    co_return tenant;
}

QCoro::Task<void> UnitsScreen::endTenancy(RentalUnit unit)
{
    SupabaseTenancyRepository* tenancies = m_tenancyRepository.get();
    if (!unit.activeTenancyId || !m_workspaceId || !tenancies) {
        co_return;
    }
    QPointer<UnitsScreen> self(this);
    std::optional<Tenancy> tenancy;
    try {
        tenancy = co_await tenancies->getTenancy(*unit.activeTenancyId);
    } catch (...) {
        // The read reports nothing: the action just ends.
        co_return;
    }
    if (!tenancy || !self || !self->isShown()) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    const QString tenancyId = tenancy->id;
    Completer<TenancyDetailsResult> dialog = TenancyDetailsDialog::show(
        this,
        [self, tenancies, workspaceId, tenancyId](QDateTime moveOut) {
            return endTenancyWith(self, tenancies, workspaceId, tenancyId, moveOut.date());
        },
        *tenancy, unit);
    const std::optional<TenancyDetailsResult> result = co_await dialog;
    if (!self || !self->isShown() || !result) {
        co_return;
    }
    if (result->choice == TenancyDetailsResult::Choice::settle) {
        co_await self->openMoveOutSettlement(unit, *tenancy, result->moveOutDate);
        co_return;
    }
    co_await self->load();
}

QCoro::Task<std::optional<MoneyToSettle>> UnitsScreen::endTenancyWith(QPointer<UnitsScreen> page,
                                                                      TenancyRepository* tenancies,
                                                                      QString workspaceId, QString tenancyId,
                                                                      QDate endDate)
{
    if (!page) {
        throw pageGone();
    }
    // What the back end holds decides: a tenancy with money to settle is ended by its settlement.
    const MoneyToSettle money = co_await tenancies->getMoneyToSettle(workspaceId, tenancyId, endDate);
    if (money.needsSettlement()) {
        co_return money;
    }
    co_await tenancies->endTenancy(endDate, tenancyId);
    co_return std::nullopt;
}

QCoro::Task<void> UnitsScreen::openMoveOutSettlement(RentalUnit unit, Tenancy tenancy, QDate moveOutDate)
{
    Navigator* nav = navigator();
    if (!nav || !m_workspaceId) {
        co_return;
    }
    QPointer<UnitsScreen> self(this);
    auto page = std::make_unique<MoveOutSettlementScreen>(*m_workspaceId, tenantOfTenancy(unit, tenancy, m_tenants));
    // The page starts on today; a move-out chosen in the past is settled on its own date.
    if (moveOutDate < QDate::currentDate()) {
        page->pickMoveOutDate(moveOutDate);
    }
    Completer<bool> pushed = nav->push<bool>(std::move(page));
    const std::optional<bool> settled = co_await pushed;
    if (!self || !self->isShown() || settled != true) {
        co_return;
    }
    co_await self->load();
}

QCoro::Task<void> UnitsScreen::addUnit()
{
    SupabaseUnitRepository* units = m_unitRepository.get();
    if (!m_workspaceId || !units) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    QPointer<UnitsScreen> self(this);
    Completer<RentalUnit> dialog = UnitFormDialog::show(
        this,
        [self, units, workspaceId](UnitFormInput input) {
            return createUnitWith(self, units, workspaceId, input.propertyId, input.label, input.monthlyRent);
        },
        m_properties, std::nullopt, propertyFilter());
    const std::optional<RentalUnit> saved = co_await dialog;
    if (!saved || !self || !self->isShown()) {
        co_return;
    }
    self->m_units.append(*saved);
    self->showStatus();
}

QCoro::Task<RentalUnit> UnitsScreen::createUnitWith(QPointer<UnitsScreen> page, UnitRepository* units,
                                                    QString workspaceId, QString propertyId, QString label,
                                                    qint64 monthlyRent)
{
    if (!page) {
        throw pageGone();
    }
    co_return co_await units->createUnit(label, monthlyRent, propertyId, workspaceId);
}

QCoro::Task<void> UnitsScreen::editUnit(RentalUnit unit)
{
    SupabaseUnitRepository* units = m_unitRepository.get();
    if (!units) {
        co_return;
    }
    const QString unitId = unit.id;
    QPointer<UnitsScreen> self(this);
    Completer<RentalUnit> dialog = UnitFormDialog::show(
        this,
        [self, units, unitId](UnitFormInput input) {
            return updateUnitWith(self, units, unitId, input.label, input.monthlyRent);
        },
        m_properties, unit);
    const std::optional<RentalUnit> saved = co_await dialog;
    if (!saved || !self || !self->isShown()) {
        co_return;
    }
    for (RentalUnit& entry : self->m_units) {
        if (entry.id == saved->id) {
            entry = *saved;
        }
    }
    self->showStatus();
}

QCoro::Task<RentalUnit> UnitsScreen::updateUnitWith(QPointer<UnitsScreen> page, UnitRepository* units,
                                                    QString unitId, QString label, qint64 monthlyRent)
{
    if (!page) {
        throw pageGone();
    }
    co_return co_await units->updateUnit(unitId, label, monthlyRent);
}

QCoro::Task<void> UnitsScreen::archiveUnit(RentalUnit unit)
{
    SupabaseUnitRepository* units = m_unitRepository.get();
    Navigator* nav = navigator();
    if (!units || !nav) {
        co_return;
    }
    if (isOccupied(unit)) {
        showSnackBar(QString::fromUtf8(kOccupiedMessage));
        co_return;
    }
    QPointer<UnitsScreen> self(this);
    Completer<bool> question =
        nav->showDialog<bool>(std::make_unique<ArchiveConfirmDialog>(QStringLiteral("unit"), unit.label));
    const std::optional<bool> confirmed = co_await question;
    if (!confirmed.value_or(false) || !self || !self->isShown()) {
        co_return;
    }
    try {
        co_await units->archiveUnit(unit.id);
        if (!self || !self->isShown()) {
            co_return;
        }
        self->m_units.removeIf([&unit](const RentalUnit& entry) { return entry.id == unit.id; });
        self->showStatus();
    } catch (const UnitFailure& failure) {
        if (self && self->isShown()) {
            self->showSnackBar(failure.message());
        }
    } catch (...) {
        if (self && self->isShown()) {
            self->showSnackBar(QString::fromUtf8(kArchiveFailedMessage));
        }
    }
}

void UnitsScreen::openUtilities(const RentalUnit& unit)
{
    Navigator* nav = navigator();
    if (!nav || !isShown()) {
        return;
    }
    nav->push<bool>(std::make_unique<UnitUtilitiesScreen>(unit));
}

void UnitsScreen::openSecurityDeposit(const RentalUnit& unit)
{
    Navigator* nav = navigator();
    if (!nav || !isShown()) {
        return;
    }
    nav->push<bool>(std::make_unique<UnitSecurityDepositScreen>(unit));
}

QCoro::Task<void> UnitsScreen::startMeterReading(RentalUnit unit)
{
    SupabaseUtilityConfigRepository* configs = m_utilityConfigRepository.get();
    SupabaseUtilityChargeRepository* charges = m_utilityChargeRepository.get();
    if (!m_workspaceId || !configs || !charges) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    QPointer<UnitsScreen> self(this);
    std::optional<UtilityConfig> config;
    std::optional<UtilityCharge> latest;
    try {
        const QList<UtilityConfig> found = co_await configs->getConfigs(workspaceId, unit.id);
        for (const UtilityConfig& candidate : found) {
            if (candidate.utilityType == UtilityType::electricity &&
                candidate.billingMode == UtilityBillingMode::metered) {
                config = candidate;
                break;
            }
        }
        if (!self || !self->isShown()) {
            co_return;
        }
        if (!config) {
            self->showSnackBar(QString::fromUtf8(kNoMeteredElectricityMessage), QStringLiteral("Utilities"),
                               [self, unit] {
                                   if (self) {
                                       self->openUtilities(unit);
                                   }
                               });
            co_return;
        }
        const QList<UtilityCharge> bills = co_await charges->getCharges(workspaceId, unit.id, UtilityType::electricity);
        if (!bills.isEmpty()) {
            latest = bills.first();
        }
    } catch (...) {
        // The reads before the flow report nothing: the action just ends.
        co_return;
    }
    if (!self || !self->isShown()) {
        co_return;
    }
    // The flow's pages and dialogs show their own saving failures; its result is not used here.
    UtilityChargeSubmit onSubmitCharge = utilityChargeSubmitHandler(
        *charges, workspaceId, unit.id, unit.activeTenancyId, config->utilityType, config->billingMode);
    UtilityConfigSubmit onSubmitConfig = utilityConfigUpdateHandler(*configs, config->id);
    const UtilityConfig chosen = *config;
    const bool vacant = !isOccupied(unit);
    try {
        co_await startMeterReadingFlow(this, unit, chosen, latest, vacant, std::move(onSubmitCharge),
                                       std::move(onSubmitConfig));
    } catch (...) {
        // Nothing of the page depends on the flow.
    }
}
