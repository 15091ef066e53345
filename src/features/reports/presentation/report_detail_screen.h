#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/reports/domain/export_format.h"
#include "features/reports/domain/report_area.h"
#include "features/reports/domain/report_dataset.h"
#include "features/reports/domain/report_filter.h"
#include "features/reports/export/report_exporter.h"
#include "features/reports/presentation/widgets/report_filter_bar.h"
#include "features/reports/presentation/widgets/report_generate_button.h"
#include "platform/clock/clock.h"
#include "platform/ui/page.h"
#include "production/repositories/late_fee_repository.h"
#include "production/repositories/other_charge_repository.h"
#include "production/repositories/payment_allocation_repository.h"
#include "production/repositories/payment_repository.h"
#include "production/repositories/property_repository.h"
#include "production/repositories/rent_charge_repository.h"
#include "production/repositories/security_deposit_repository.h"
#include "production/repositories/tenancy_repository.h"
#include "production/repositories/tenant_repository.h"
#include "production/repositories/unit_repository.h"
#include "production/repositories/utility_charge_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <memory>
#include <optional>

class AppBar;
class ExportFormatPicker;
class LoadStateView;
class QLabel;
class ReportDataSource;

// The page of one report area: the filters the area offers, the file format, and the button that
// makes the report and hands the file to the export function (the save dialog).
class ReportDetailScreen : public Page {
    Q_OBJECT
public:
    using LoadStatus = PageLoadStatus;

    ReportDetailScreen(ReportArea area, ReportExportFunction exportFunction, QWidget* parent = nullptr);

    ReportArea area() const { return m_area; }
    LoadStatus loadStatus() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    ReportGenerateState generateState() const { return m_generateState; }
    std::optional<QString> statusMessage() const { return m_statusMessage; }

    AppBar* appBar() const { return m_appBar; }
    LoadStateView* loadView() const { return m_view; }
    ReportFilterBar* filterBar() const { return m_filterBar; }
    ExportFormatPicker* formatPicker() const { return m_formatPicker; }
    ReportGenerateButton* generateButton() const { return m_generateButton; }
    QLabel* statusLabel() const { return m_statusLabel; }

    // The subtitle of the dataset: the chosen filters joined by " · ", or "No filters applied".
    QString filterSummary(const QDate& today = Clock::today()) const;

private:
    ScopedTask<> load();
    ScopedTask<> generate();
    // The file's bytes; a PDF is written a part at a time, its progress shown under the button.
    ScopedTask<QByteArray> writeFile(ExportFormat format, ReportDataset dataset);
    std::unique_ptr<ReportDataSource> dataSource();
    QList<ReportFilterOption> unitsForSelectedProperty() const;
    ReportFilterCapability capability() const { return ReportFilterCapability::of(m_area); }

    void buildContent();
    void refreshContent();
    void chooseProperty(std::optional<QString> id);
    void chooseFormat(ExportFormat format);

    ReportArea m_area;
    ReportExportFunction m_export;

    PageLoadTracker m_load;
    QList<ReportFilterOption> m_properties;
    QList<ReportFilterOption> m_units;
    QList<ReportFilterOption> m_tenants;
    QHash<QString, QString> m_unitProperty;
    ReportFilterBar::Selection m_selection;
    std::optional<ExportFormat> m_format;
    ReportGenerateState m_generateState = ReportGenerateState::idle;
    std::optional<QString> m_statusMessage;

    LazyRepository<WorkspaceRepository> m_workspaces;
    LazyRepository<PropertyRepository> m_propertyRepository;
    LazyRepository<UnitRepository> m_unitRepository;
    LazyRepository<TenantRepository> m_tenantRepository;
    LazyRepository<TenancyRepository> m_tenancyRepository;
    LazyRepository<RentChargeRepository> m_rentChargeRepository;
    LazyRepository<PaymentRepository> m_paymentRepository;
    LazyRepository<PaymentAllocationRepository> m_allocationRepository;
    LazyRepository<UtilityChargeRepository> m_utilityChargeRepository;
    LazyRepository<SecurityDepositRepository> m_depositRepository;
    LazyRepository<LateFeeRepository> m_lateFeeRepository;
    LazyRepository<OtherChargeRepository> m_otherChargeRepository;

    AppBar* m_appBar;
    LoadStateView* m_view;
    ReportFilterBar* m_filterBar = nullptr;
    ExportFormatPicker* m_formatPicker = nullptr;
    ReportGenerateButton* m_generateButton = nullptr;
    QLabel* m_statusLabel = nullptr;
};
