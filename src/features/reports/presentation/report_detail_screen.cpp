/*
 * Lets the user choose filters and a file format for one report area, then produces the file and
 * passes it to the export function given to the constructor. The constructor builds the widgets
 * and starts load(), which fills the filter lists. generate() reads the rows, turns them into a
 * dataset, has writeFile() make the bytes and awaits the export. Choices and outcomes are kept in
 * members such as m_selection, m_format and m_generateState, and refreshContent() carries them to
 * the widgets, so it has to follow a change to them. Progress text alone goes straight to the
 * button.
 */
#include "features/reports/presentation/report_detail_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/heap_tuning.h"
#include "core/utils/settled_task.h"
#include "core/widgets/app_card.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/measured_label.h"
#include "features/reports/data/report_data_failure.h"
#include "features/reports/data/report_data_source.h"
#include "features/reports/domain/report_dataset_builder.h"
#include "features/reports/generation/csv_report_generator.h"
#include "features/reports/generation/excel_report_generator.h"
#include "features/reports/generation/pdf_report_generator.h"
#include "features/reports/generation/report_document.h"
#include "features/reports/presentation/widgets/export_format_picker.h"
#include "platform/clock/clock.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/files/file_writer.h"
#include "platform/ui/event_loop_turn.h"
#include "platform/ui/pushed_page_frame.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <chrono>
#include <exception>
#include <variant>

namespace {

// Shown when a repository that load() needs is absent, which it takes to mean that nobody is
// signed in.
const QString kSignIn = QStringLiteral("Sign in to see reports.");
const QString kLoadFailed = QStringLiteral("Something went wrong loading filters. Please try again.");
const QString kGenerateFailed = QStringLiteral("Something went wrong generating this report. Please try again.");
// How long a PDF is written before the window gets its turn to draw the progress and answer the user.
constexpr std::chrono::milliseconds kWriteSlice(50);

using ReportRows = std::variant<QList<PropertyReportRow>, QList<UnitReportRow>, QList<TenantReportRow>,
                                QList<TenancyReportRow>, QList<RentChargeReportRow>, QList<PaymentAllocationReportRow>,
                                QList<UtilityChargeReportRow>, QList<SecurityDepositReportRow>>;

// The rows of one area's report.
QCoro::Task<ReportRows> loadRows(ReportArea area, std::shared_ptr<ReportDataSource> source, ReportFilter filter)
{
    // The source and the filter are taken by value, so the coroutine's own frame keeps them alive
    // across the co_await, whatever happens to the caller's copies.
    switch (area) {
    case ReportArea::properties:
        co_return co_await source->properties(filter);
    case ReportArea::units:
        co_return co_await source->units(filter);
    case ReportArea::tenants:
        co_return co_await source->tenants(filter);
    case ReportArea::tenancies:
        co_return co_await source->tenancies(filter);
    case ReportArea::rentCharges:
        co_return co_await source->rentCharges(filter);
    case ReportArea::paymentsAndAllocations:
        co_return co_await source->payments(filter);
    case ReportArea::electricity:
        co_return co_await source->electricity(filter);
    case ReportArea::water:
        co_return co_await source->water(filter);
    case ReportArea::securityDeposits:
        co_return co_await source->securityDeposits(filter);
    }
    // Reached by a value without a case above; generate() catches it and shows its general failure
    // message.
    throw std::logic_error("unknown report area");
}

// Visitor for std::visit: the row type held by the ReportRows selects the builder. The subtitle
// and the time are references, so it must not outlive them; generate() uses it as a temporary
// within one expression.
struct DatasetOf {
    ReportArea area;
    const QString& subtitle;
    const QDateTime& at;

    ReportDataset operator()(const QList<PropertyReportRow>& rows) const
    {
        return ReportDatasetBuilder::properties(rows, subtitle, at);
    }
    ReportDataset operator()(const QList<UnitReportRow>& rows) const
    {
        return ReportDatasetBuilder::units(rows, subtitle, at);
    }
    ReportDataset operator()(const QList<TenantReportRow>& rows) const
    {
        return ReportDatasetBuilder::tenants(rows, subtitle, at);
    }
    ReportDataset operator()(const QList<TenancyReportRow>& rows) const
    {
        return ReportDatasetBuilder::tenancies(rows, subtitle, at);
    }
    ReportDataset operator()(const QList<RentChargeReportRow>& rows) const
    {
        return ReportDatasetBuilder::rentCharges(rows, subtitle, at);
    }
    ReportDataset operator()(const QList<PaymentAllocationReportRow>& rows) const
    {
        return ReportDatasetBuilder::payments(rows, subtitle, at);
    }
    ReportDataset operator()(const QList<UtilityChargeReportRow>& rows) const
    {
        // Electricity and water share one row type, so here the type is not enough and the area
        // tells them apart.
        return ReportDatasetBuilder::utilityCharges(area, rows, subtitle, at);
    }
    ReportDataset operator()(const QList<SecurityDepositReportRow>& rows) const
    {
        return ReportDatasetBuilder::securityDeposits(rows, subtitle, at);
    }
};

// Finds an option's display name by a linear search for its id; an id that is not in the list
// gives an empty string.
QString nameOf(const QList<ReportFilterOption>& options, const QString& id)
{
    for (const ReportFilterOption& option : options) {
        if (option.first == id)
            return option.second;
    }
    return {};
}

} // namespace

ReportDetailScreen::ReportDetailScreen(ReportArea area, ReportExportFunction exportFunction, QWidget* parent)
    : Page(parent)
    , m_area(area)
    , m_export(std::move(exportFunction))
    , m_view(new LoadStateView)
{
    setObjectName(QStringLiteral("reportDetailScreen"));
    m_appBar = buildPushedPageFrame(*this, reportAreaTitle(area), m_view);
    m_view->setRetryAction([this] { startOnce<&ReportDetailScreen::load>(*this); });
    // This must come before load(), which finishes by calling refreshContent() on the widgets made
    // here.
    buildContent();
    load();
}

void ReportDetailScreen::buildContent()
{
    auto* scroll = new MaxWidthColumn(720);
    QVBoxLayout* column = scroll->columnLayout();
    auto* description = new MeasuredLabel(reportAreaDescription(m_area));
    description->setObjectName(QStringLiteral("reportDescription"));
    description->setWordWrap(true);
    description->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::muted).name()));
    column->addWidget(description);

    const ReportFilterCapability offered = capability();
    // An area that offers no filters gets no card and no filter bar, which is why refreshContent()
    // tests m_filterBar before using it.
    if (offered.offersAny()) {
        ReportFilterBar::Handlers handlers;
        // A new property also affects the chosen unit, so this goes through chooseProperty(); the
        // other handlers change one field of the selection each.
        handlers.propertyChosen = [this](std::optional<QString> id) { chooseProperty(std::move(id)); };
        handlers.unitChosen = [this](std::optional<QString> id) {
            m_selection.unitId = std::move(id);
            refreshContent();
        };
        handlers.tenantChosen = [this](std::optional<QString> id) {
            m_selection.tenantId = std::move(id);
            refreshContent();
        };
        handlers.dateModeChosen = [this](ReportDateMode mode) {
            m_selection.dateMode = mode;
            refreshContent();
        };
        handlers.fromPicked = [this](QDate date) {
            m_selection.from = date;
            refreshContent();
        };
        handlers.toPicked = [this](QDate date) {
            m_selection.to = date;
            refreshContent();
        };
        auto* card = new AppCard;
        card->setObjectName(QStringLiteral("reportFilterCard"));
        m_filterBar = new ReportFilterBar(offered, std::move(handlers));
        card->contentLayout()->addWidget(m_filterBar);
        column->addWidget(card);
    }

    auto* formatCard = new AppCard;
    m_formatPicker = new ExportFormatPicker([this](ExportFormat format) { chooseFormat(format); });
    formatCard->contentLayout()->addWidget(m_formatPicker);
    column->addWidget(formatCard);

    m_generateButton = new ReportGenerateButton([this] { startOnce<&ReportDetailScreen::generate>(*this); });
    column->addWidget(m_generateButton);

    m_statusLabel = new MeasuredLabel;
    m_statusLabel->setObjectName(QStringLiteral("reportStatus"));
    m_statusLabel->setWordWrap(true);
    // Lets the user select and copy the path of a saved file.
    m_statusLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_statusLabel);
    column->addStretch(1);
    m_view->setContent(scroll);
    // Comes last because refreshContent() uses the format picker, the button and the status label
    // without testing them.
    refreshContent();
}

void ReportDetailScreen::refreshContent()
{
    if (m_filterBar) {
        m_filterBar->setSelection(m_selection);
        // The unit list is worked out again on each refresh, so choosing a property narrows it at
        // once.
        m_filterBar->setOptions(m_properties, unitsForSelectedProperty(), m_tenants);
    }
    m_formatPicker->setChosen(m_format);
    m_generateButton->setFormatChosen(m_format.has_value());
    m_generateButton->setState(m_generateState);
    m_statusLabel->setVisible(m_statusMessage.has_value());
    // Without a message the label is hidden and its old text cleared.
    m_statusLabel->setText(m_statusMessage.value_or(QString()));
    // Only a failure is coloured as an error; a success message keeps the muted tone.
    const QRgb tone = m_generateState == ReportGenerateState::failure ? AppColors::error : AppColors::muted;
    m_statusLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color(tone).name()));
}

void ReportDetailScreen::chooseProperty(std::optional<QString> id)
{
    m_selection.propertyId = std::move(id);
    // A unit belongs to one property. Keeping the old choice could pair the new property with a
    // unit of another one, which the narrowed list no longer even offers.
    m_selection.unitId.reset();
    refreshContent();
}

void ReportDetailScreen::chooseFormat(ExportFormat format)
{
    m_format = format;
    m_generateState = ReportGenerateState::idle;
    m_statusMessage.reset();
    refreshContent();
}

QList<ReportFilterOption> ReportDetailScreen::unitsForSelectedProperty() const
{
    // Without a chosen property, the units of all properties are offered.
    if (!m_selection.propertyId)
        return m_units;
    QList<ReportFilterOption> units;
    for (const ReportFilterOption& unit : m_units) {
        // load() fills m_units and m_unitProperty together, so each unit listed has its property's
        // id here.
        if (m_unitProperty.value(unit.first) == *m_selection.propertyId)
            units.append(unit);
    }
    return units;
}

QString ReportDetailScreen::filterSummary(const QDate& today) const
{
    // Parts are added in a fixed order, property, unit, tenant, dates, and those not chosen are
    // left out. The names come from the lists filled by load(), while the selection itself holds
    // only ids.
    QStringList parts;
    if (m_selection.propertyId)
        parts << QStringLiteral("Property: ") + nameOf(m_properties, *m_selection.propertyId);
    if (m_selection.unitId)
        parts << QStringLiteral("Unit: ") + nameOf(m_units, *m_selection.unitId);
    if (m_selection.tenantId)
        parts << QStringLiteral("Tenant: ") + nameOf(m_tenants, *m_selection.tenantId);
    const ReportFilterCapability offered = capability();
    // Dates are mentioned only for an area that offers them, whatever the selection holds.
    if (offered.dateRange) {
        const ReportDateRange range = resolveDateRange(m_selection.dateMode, m_selection.from, m_selection.to, today);
        // A range open at both ends restricts nothing and adds no part. With only a first day and
        // no caption of its own, the part reads "Date: YYYY-MM-DD – …".
        if (range.first || range.second) {
            const QString open = QStringLiteral("…");
            // The + operators bind tighter than <<, so the caption and both ends of the range are
            // appended as a single part.
            parts << offered.dateCaption.value_or(QStringLiteral("Date")) + QStringLiteral(": ") +
                         (range.first ? ReportDocument::formatIsoDate(*range.first) : open) + QStringLiteral(" – ") +
                         (range.second ? ReportDocument::formatIsoDate(*range.second) : open);
        }
    }
    return parts.isEmpty() ? QStringLiteral("No filters applied") : parts.join(QStringLiteral(" · "));
}

std::unique_ptr<ReportDataSource> ReportDetailScreen::dataSource()
{
    // The repositories are given by position, so their order here has to match the order in
    // ReportDataSource::Repositories. The shared pointers let the source hold on to them during a
    // long read.
    ReportDataSource::Repositories repositories{
        m_workspaces.shared(),        m_propertyRepository.shared(),   m_unitRepository.shared(),
        m_tenantRepository.shared(),  m_tenancyRepository.shared(),    m_rentChargeRepository.shared(),
        m_paymentRepository.shared(), m_allocationRepository.shared(), m_utilityChargeRepository.shared(),
        m_depositRepository.shared(), m_lateFeeRepository.shared(),    m_otherChargeRepository.shared()};
    // The source is all or nothing: a single absent repository gives null, and generate() then
    // ends before it changes any state.
    if (!repositories.workspaces || !repositories.properties || !repositories.units || !repositories.tenants ||
        !repositories.tenancies || !repositories.rentCharges || !repositories.payments || !repositories.allocations ||
        !repositories.utilityCharges || !repositories.securityDeposits || !repositories.lateFees ||
        !repositories.otherCharges)
        return nullptr;
    return std::make_unique<ReportDataSource>(std::move(repositories));
}

ScopedTask<> ReportDetailScreen::load()
{
    m_load.start();
    m_view->showLoading();
    // Local shared pointers keep these repositories alive while the coroutine is suspended.
    const std::shared_ptr<WorkspaceRepository> workspaces = m_workspaces.shared();
    const std::shared_ptr<PropertyRepository> properties = m_propertyRepository.shared();
    const std::shared_ptr<UnitRepository> units = m_unitRepository.shared();
    const std::shared_ptr<TenantRepository> tenants = m_tenantRepository.shared();
    // Decided before the first co_await, so this error replaces the loading view without any read
    // being started.
    if (!workspaces || !properties || !units || !tenants) {
        m_load.setFailed(kSignIn);
        m_view->showError(m_load.errorText());
        co_return;
    }
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        // The filters' three lists are read side by side.
        auto propertiesRead = properties->getProperties(workspace.id);
        // The three reads are held as tasks first and awaited afterwards; awaiting each call in
        // place would run them one after another.
        auto unitsRead = units->getUnits(workspace.id);
        auto tenantsRead = tenants->getTenants(workspace.id);
        // Shared by the three awaits below, which put an error here instead of throwing it
        // straight away.
        std::exception_ptr failure;
        const QList<Property> propertyList = co_await settled(std::move(propertiesRead), failure);
        const QList<RentalUnit> unitList = co_await settled(std::move(unitsRead), failure);
        const QList<Tenant> tenantList = co_await settled(std::move(tenantsRead), failure);
        // Tested only after all three reads have been awaited, so an error in one does not abandon
        // the others. Nothing has been cleared yet, so a failed load leaves the earlier lists as
        // they were.
        if (failure)
            std::rethrow_exception(failure);
        // A retry runs load() again, and without clearing, its options would be added to those
        // already there. There is no co_await from here to the refresh, so a half-filled list is
        // never shown.
        m_properties.clear();
        m_units.clear();
        m_tenants.clear();
        m_unitProperty.clear();
        for (const Property& property : propertyList)
            m_properties.append({property.id, property.name});
        for (const RentalUnit& unit : unitList) {
            m_units.append({unit.id, unit.label});
            m_unitProperty.insert(unit.id, unit.propertyId);
        }
        for (const Tenant& tenant : tenantList)
            m_tenants.append({tenant.id, tenant.fullName});
        m_load.setLoaded();
        // The filter bar gets its options before the content replaces the loading view.
        refreshContent();
        m_view->showContent();
    } catch (...) {
        logCaught("Loading the report's filters");
        m_load.setFailed(kLoadFailed);
        m_view->showError(m_load.errorText());
    }
}

ScopedTask<> ReportDetailScreen::generate()
{
    // The format is optional and is dereferenced further down, so it has to be present. A run
    // already in the loading state is left to finish alone.
    if (!m_format || m_generateState == ReportGenerateState::loading)
        co_return;
    // Shared rather than unique, because loadRows() keeps its own share in its coroutine frame.
    std::shared_ptr<ReportDataSource> source = dataSource();
    if (!source)
        co_return;
    // The rows, the dataset and the file of a large report take hundreds of megabytes, all freed
    // when this ends: the heap hands them back then instead of keeping them.
    const FreedHeapMemoryReleaser releaser;
    // Set before the first co_await, so the test at the top already holds when the event loop gets
    // control again.
    m_generateState = ReportGenerateState::loading;
    m_statusMessage.reset();
    m_generateButton->setProgress(std::nullopt);
    refreshContent();

    // What the work needs is copied, so that it never reaches into a page that has closed meanwhile.
    const ReportArea area = m_area;
    const ExportFormat format = *m_format;
    const ReportExportFunction exportFunction = m_export;
    const ReportDateRange range = resolveDateRange(m_selection.dateMode, m_selection.from, m_selection.to);
    ReportFilter filter;
    filter.propertyId = m_selection.propertyId;
    filter.unitId = m_selection.unitId;
    filter.tenantId = m_selection.tenantId;
    // The filter takes the resolved days, not the date mode; an absent day leaves that side of the
    // range open.
    filter.from = range.first;
    filter.to = range.second;
    // Read once, so the dataset and the suggested file name carry the same moment.
    const QDateTime generatedAt = Clock::now();

    // The rows read so far show under the button; the read may outlast the page.
    const QPointer<ReportGenerateButton> button = m_generateButton;
    // The lambda captures the QPointer and not the page: it turns null when the button is
    // destroyed, and later calls then do nothing. The total is 0 because the text for the reading
    // stage shows only the rows done.
    source->setRowsRead([button](qsizetype rows) {
        if (button)
            button->setProgress(ReportExportProgress{ReportExportProgress::Stage::reading, rows, 0}.text());
    });

    std::optional<QString> failure;
    try {
        // An optional, so that it can be filled inside the inner block and emptied before the
        // export. The dataset and the file's bytes are locals of the try block and are therefore
        // destroyed before `releaser`, which must outlive them to hand their memory back.
        std::optional<ReportDataset> dataset;
        {
            // The rows go as soon as they are cells of the dataset.
            const ReportRows rows = co_await loadRows(area, source, filter);
            const QString subtitle = filterSummary();
            // std::visit calls the DatasetOf overload for the list that loadRows() returned, and
            // emplace() stores the result outside this block, so it survives when the rows are
            // destroyed.
            dataset.emplace(std::visit(DatasetOf{area, subtitle, generatedAt}, rows));
        }
        // The dataset is moved into writeFile(), which avoids a second copy of every cell.
        const QByteArray bytes = co_await writeFile(format, std::move(*dataset));
        // A moved-from optional still holds a value; reset() destroys what is left of it before
        // the export is awaited.
        dataset.reset();
        // The last page count goes before the export function takes over; the state stays at
        // loading until that returns.
        m_generateButton->setProgress(std::nullopt);
        ReportExportRequest request{.bytes = bytes,
                                    .suggestedFileName = reportFileName(area, generatedAt, format),
                                    .mimeType = exportFormatMediaType(format),
                                    .parent = this};
        const ReportExportResult result = co_await exportFunction(std::move(request));
        // A saved result with a path names the file, one without a path counts as shared.
        if (result.saved) {
            m_generateState = ReportGenerateState::success;
            m_statusMessage =
                result.path ? QStringLiteral("Saved to ") + *result.path : QStringLiteral("Shared successfully.");
        } else {
            // Ending unsaved without an exception is not a failure: the button returns to idle
            // and, as the message was reset at the start, none is shown.
            m_generateState = ReportGenerateState::idle;
        }
    } catch (const ReportDataFailure& dataFailure) {
        // This failure's own message is shown as it is; unlike the two kinds below, it is not
        // logged here.
        failure = dataFailure.message();
    } catch (const FileWriteError& writeFailure) {
        logCaught("Saving a report");
        failure = writeFailure.message();
    } catch (...) {
        // Has to stay the last handler, since it takes everything the two above do not, including
        // the logic errors thrown for an unknown area or format.
        logCaught("Generating a report");
        failure = kGenerateFailed;
    }
    // The handlers only choose the text; the change to the failure state is made once, here, for
    // all of them.
    if (failure) {
        m_generateState = ReportGenerateState::failure;
        m_statusMessage = failure;
    }
    // An exception can skip the clearing done before the export, and refreshContent() does not
    // touch progress, so it is cleared on the way out of every outcome.
    m_generateButton->setProgress(std::nullopt);
    refreshContent();
}

// Takes the dataset by value, so that it lives in this coroutine's frame while the PDF branch is
// suspended between slices.
ScopedTask<QByteArray> ReportDetailScreen::writeFile(ExportFormat format, ReportDataset dataset)
{
    switch (format) {
    case ExportFormat::pdf: {
        PdfReportWriter writer(std::move(dataset));
        // Each pass writes for one slice, shows how far it got and gives up control. A PDF that
        // needs a second of writing in slices of 50 ms lets the window in about twenty times.
        while (!writer.finished()) {
            writer.write(kWriteSlice);
            m_generateButton->setProgress(writer.progress().text());
            QCoro::Task<> turn = nextEventLoopTurn();
            // The loop goes on in a later turn of the event loop; without this wait the new
            // progress text would not be painted until the whole file was done.
            co_await turn;
        }
        // The bytes are taken only once finished() is true.
        co_return writer.takeBytes();
    }
    case ExportFormat::excel:
        // Excel and CSV files are made in a single call with no wait in between, so no progress is
        // reported for them here.
        co_return generateExcelReport(dataset);
    case ExportFormat::csv:
        co_return generateCsvReport(dataset);
    }
    // Reached by a value without a case above; the exception surfaces in generate() when it awaits
    // this task.
    throw std::logic_error("unknown export format");
}
