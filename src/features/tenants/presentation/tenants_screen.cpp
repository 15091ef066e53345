#include "features/tenants/presentation/tenants_screen.h"

#include "core/utils/record_list_edits.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/empty_action_card.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/page_header.h"
#include "core/widgets/record_list_body.h"
#include "core/widgets/virtual_row_list.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/tenants/presentation/tenant_row.h"
#include "platform/ui/archive_after_confirm.h"
#include "platform/ui/failure_message.h"
#include "production/repositories/request_key.h"
#include "production/repositories/tenant_failure.h"
#include "production/repositories/write_outcome_watch.h"

#include <QVBoxLayout>

TenantsScreen::TenantsScreen(QWidget* parent)
    : Page(parent)
    , m_addButton(new AppButton(QStringLiteral("Add Tenant")))
    , m_view(new LoadStateView)
    , m_search(new AppTextField)
{
    setObjectName(QStringLiteral("tenantsScreen"));
    auto* column = new MaxWidthColumn(1100);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(column);

    auto* header = new PageHeader(QStringLiteral("Tenants"), QStringLiteral("Manage the people renting from you."));
    m_addButton->setObjectName(QStringLiteral("addTenantButton"));
    m_addButton->setSymbol(QStringLiteral("add"));
    m_addButton->setAction([this] { startOnce<&TenantsScreen::addTenant>(*this); });
    header->addAction(m_addButton);
    column->columnLayout()->setSpacing(24);
    column->columnLayout()->addWidget(header);
    column->columnLayout()->addWidget(m_view, 1);

    auto* emptyTenants =
        new EmptyActionCard(QStringLiteral("people"), QStringLiteral("No tenants added yet."), QString(),
                            QStringLiteral("Add Tenant"), [this] { startOnce<&TenantsScreen::addTenant>(*this); });
    emptyTenants->setObjectName(QStringLiteral("emptyTenants"));
    m_tenantsBody =
        new RecordListBody(emptyTenants, 16, {QStringLiteral("people"), QStringLiteral("No matching tenants.")},
                           QStringLiteral("tenantsList"));

    m_search->setObjectName(QStringLiteral("tenantSearchField"));
    m_search->setHint(QStringLiteral("Search by name or phone..."));
    m_search->setLeadingSymbol(QStringLiteral("search"));
    m_search->setOnChanged([this](const QString&) { showList(); });
    m_tenantsBody->recordsLayout()->addWidget(m_search);

    m_view->setContent(m_tenantsBody);
    m_view->setRetryAction([this] { startOnce<&TenantsScreen::load>(*this); });
    showStatus();
    load();
}

EmptyActionCard* TenantsScreen::emptyTenants() const
{
    return m_tenantsBody->firstRecord();
}

QWidget* TenantsScreen::list() const
{
    return m_tenantsBody->list();
}

ScopedTask<> TenantsScreen::load()
{
    const int generation = m_load.start();
    showStatus();
    const auto workspaces = m_workspaceRepository.shared();
    const auto tenantRepository = m_tenantRepository.shared();
    if (!workspaces || !tenantRepository) {
        m_load.setFailed(QString::fromLatin1(kSignedOutMessage));
        showStatus();
        co_return;
    }
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        if (!m_load.isLatest(generation)) {
            co_return;
        }
        QList<Tenant> tenants = co_await tenantRepository->getTenants(workspace.id);
        if (!m_load.isLatest(generation)) {
            co_return;
        }
        m_workspaceId = workspace.id;
        m_tenants = std::move(tenants);
        m_load.setLoaded();
    } catch (...) {
        const QString failure =
            failureMessageOr<TenantFailure>(std::current_exception(), QString::fromLatin1(kLoadFailedMessage));
        if (!m_load.isLatest(generation)) {
            co_return;
        }
        m_load.setFailed(failure);
    }
    showStatus();
}

void TenantsScreen::showStatus()
{
    const bool loaded = m_load.status() == LoadStatus::loaded;
    m_addButton->setVisible(loaded);
    if (loaded) {
        m_tenantsBody->showRecords(!m_tenants.isEmpty());
        showList();
    }
    showLoadTracker(*m_view, m_load);
}

QList<Tenant> TenantsScreen::filtered() const
{
    const QString query = m_search->text().trimmed().toLower();
    if (query.isEmpty()) {
        return m_tenants;
    }
    const auto has = [&query](const std::optional<QString>& text) { return text && text->toLower().contains(query); };
    QList<Tenant> shown;
    for (const Tenant& tenant : m_tenants) {
        if (tenant.fullName.toLower().contains(query) || has(tenant.phone) || has(tenant.propertyName) ||
            has(tenant.unitLabel)) {
            shown.append(tenant);
        }
    }
    return shown;
}

void TenantsScreen::showList()
{
    if (m_load.status() != LoadStatus::loaded) {
        return;
    }
    const QList<Tenant> shown = filtered();
    AppCard* card = nullptr;
    if (!shown.isEmpty()) {
        card = new AppCard(nullptr, 0);
        auto* rows = new VirtualRowList;
        rows->setObjectName(QStringLiteral("tenantRows"));
        rows->setRows(static_cast<int>(shown.size()), [this, shown](int index) {
            const Tenant& tenant = shown.at(index);
            const auto edit = [this, tenant] { startOnce<&TenantsScreen::editTenant>(*this, tenant); };
            const auto archive = [this, tenant] { startOnce<&TenantsScreen::archiveTenant>(*this, tenant); };
            return new TenantRow(tenant, {edit, edit, archive});
        });
        card->contentLayout()->addWidget(rows);
    }
    m_tenantsBody->setList(card);
}

ScopedTask<> TenantsScreen::addTenant()
{
    const auto repository = m_tenantRepository.shared();
    if (!m_workspaceId || !repository) {
        co_return;
    }
    const QString workspaceId = *m_workspaceId;
    WriteOutcomeWatch outcome;
    TenantFormDialog::Submit submit = outcome.watch(
        TenantFormDialog::Submit([repository, workspaceId, key = newRequestKey()](TenantFormValues values) {
            return repository->createTenant(values.fullName, values.phone, workspaceId, key);
        }));
    Completer<Tenant> dialog = TenantFormDialog::show(this, std::move(submit));
    const std::optional<Tenant> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the tenant may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    m_tenants.append(*saved);
    showStatus();
}

ScopedTask<> TenantsScreen::editTenant(Tenant tenant)
{
    const auto repository = m_tenantRepository.shared();
    if (!repository) {
        co_return;
    }
    const QString tenantId = tenant.id;
    WriteOutcomeWatch outcome;
    TenantFormDialog::Submit submit =
        outcome.watch(TenantFormDialog::Submit([repository, tenantId](TenantFormValues values) {
            return repository->updateTenant(tenantId, values.fullName, values.phone);
        }));
    Completer<Tenant> dialog = TenantFormDialog::show(this, std::move(submit), tenant);
    const std::optional<Tenant> saved = co_await dialog;
    if (!saved) {
        // Left after a lost answer, the change may be stored: the list shows what is.
        if (outcome.mayHaveWritten())
            load();
        co_return;
    }
    replaceRecord(m_tenants, *saved);
    showStatus();
}

ScopedTask<> TenantsScreen::archiveTenant(Tenant tenant)
{
    const auto repository = m_tenantRepository.shared();
    if (!repository) {
        co_return;
    }
    const QString tenantId = tenant.id;
    const auto archive = [repository, tenantId] { return repository->archiveTenant(tenantId); };
    const QString fallback = QString::fromLatin1(kArchiveFailedMessage);
    const bool archived = co_await archiveAfterConfirm<TenantFailure>(*this, QStringLiteral("tenant"), tenant.fullName,
                                                                      archive, fallback);
    if (!archived) {
        co_return;
    }
    removeRecord(m_tenants, tenantId);
    showStatus();
}
