#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/properties/domain/property_rent_summary.h"
#include "platform/ui/page.h"
#include "production/entities/property.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"
#include "production/supabase/rent_accounting_repositories.h"

#include <QList>
#include <QPointer>

#include <memory>
#include <optional>

class AppButton;
class EmptyActionCard;
class AppFilterChip;
class AppTextField;
class LoadStateView;
class PropertiesSummaryStrip;
class RecordListBody;

// The page of the Properties destination: the workspace's properties as cards with their unit
// counts and this month's rent, narrowed by type and by a search text; adds, edits and archives a
// property in place and leads to the units of one property. Loads when it starts and on "Retry".
class PropertiesScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;
    enum class TypeFilter { all, residential, commercial };

    explicit PropertiesScreen(QWidget* parent = nullptr);
    ~PropertiesScreen() override;

    LoadStatus status() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    const QList<Property>& properties() const { return m_properties; }
    TypeFilter typeFilter() const { return m_typeFilter; }
    // The properties that pass the type filter and the search text, in list order.
    QList<Property> filtered() const;
    // The loaded summary of the property, or zeros.
    PropertyRentSummary summaryFor(const QString& propertyId) const;

    AppButton* addButton() const { return m_addButton; }
    AppTextField* searchField() const { return m_search; }
    AppFilterChip* typeChip(TypeFilter filter) const;
    LoadStateView* loadView() const { return m_view; }
    QWidget* grid() const;
    PropertiesSummaryStrip* summaryStrip() const;
    EmptyActionCard* emptyPortfolio() const;

    // The actions of the page (the buttons and menus run them).
    ScopedTask<> load();
    ScopedTask<> addProperty();
    ScopedTask<> editProperty(Property property);
    ScopedTask<> archiveProperty(Property property);
    void viewUnits(const Property& property);

    static constexpr const char* kSignedOutMessage = "Sign in to see your properties.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading your properties. Please try again.";
    static constexpr const char* kArchiveFailedMessage = "Could not archive this property. Please try again.";

private:
    void showStatus();
    void showPortfolio();
    void showGrid();
    void setTypeFilter(TypeFilter filter);

    PageLoadTracker m_load;
    QList<Property> m_properties;
    PropertyRentSummaries m_summaries;
    std::optional<QString> m_workspaceId;
    TypeFilter m_typeFilter = TypeFilter::all;

    LazyRepository<WorkspaceRepository> m_workspaceRepository;
    // Its property repository serves the page's own reads and writes too.
    RentAccountingRepositories m_accounting;

    AppButton* m_addButton;
    LoadStateView* m_view;
    RecordListBody* m_portfolio;
    AppTextField* m_search;
    QList<AppFilterChip*> m_typeChips;
    QPointer<PropertiesSummaryStrip> m_strip;
};
