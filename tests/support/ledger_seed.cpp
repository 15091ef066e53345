#include "support/ledger_seed.h"

#include "platform/supabase/supabase_auth.h"
#include "support/await_task.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTemporaryFile>
#include <QUuid>

#include <stdexcept>

namespace LedgerSeed {

QString unknownId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Owner ownerWithWorkspace(const QString& tag, const QString& workspaceName)
{
    Owner owner;
    owner.client = LiveSignIn::newUserClient(tag, &owner.email);
    owner.userId = owner.client->auth().currentUser()->id;
    Json parameters = Json::object();
    parameters["workspace_name"] =
        (workspaceName.isEmpty() ? tag + QStringLiteral(" rentals") : workspaceName).toStdString();
    const Json workspace = awaitTask(owner.client->rpc(QStringLiteral("bootstrap_workspace"), parameters));
    const auto id = jsonStringMember(workspace, "id");
    if (!id)
        throw std::runtime_error("bootstrap_workspace returned no workspace id.");
    owner.workspaceId = *id;
    return owner;
}

void addMember(const QString& workspaceId, const QString& userId, const QString& role)
{
    LiveClient::runSql(QStringLiteral("insert into public.workspace_members (workspace_id, profile_id, role) "
                                      "values (:'workspace', :'profile', :'role');\n"),
                       {{QStringLiteral("workspace"), workspaceId},
                        {QStringLiteral("profile"), userId},
                        {QStringLiteral("role"), role}});
}

Tenant tenantOf(const Tenancy& tenancy, const TenancyNames& names)
{
    Tenant tenant;
    tenant.id = tenancy.tenantId;
    tenant.fullName = names.tenantName;
    tenant.activeTenancyId = tenancy.tenancyId;
    tenant.unitId = tenancy.unitId;
    tenant.unitLabel = names.unitLabel;
    tenant.propertyId = tenancy.propertyId;
    tenant.propertyName = names.propertyName;
    return tenant;
}

Tenancy addTenancy(const QString& workspaceId, const QDate& startDate, qint64 agreedRentMinorUnits,
                   std::optional<int> dueDay)
{
    return addNamedTenancy(workspaceId, TenancyNames(), startDate, agreedRentMinorUnits, dueDay);
}

Tenancy addNamedTenancy(const QString& workspaceId, const TenancyNames& names, const QDate& startDate,
                        qint64 agreedRentMinorUnits, std::optional<int> dueDay)
{
    Tenancy tenancy{unknownId(), unknownId(), unknownId(), unknownId()};
    LiveClient::runSql(
        QStringLiteral(
            "insert into public.properties (id, workspace_id, name) values (:'p', :'ws', :'pname');\n"
            "insert into public.units (id, workspace_id, property_id, label, monthly_rent_minor_units)\n"
            "  values (:'u', :'ws', :'p', :'ulabel', :'rent');\n"
            "insert into public.tenants (id, workspace_id, full_name, phone) values (:'t', :'ws', :'tname', "
            "'98450');\n"
            "insert into public.tenancies (id, workspace_id, unit_id, tenant_id, start_date, "
            "agreed_rent_minor_units,\n"
            "  due_day, state) values (:'tn', :'ws', :'u', :'t', :'start', :'rent', nullif(:'due', '')::int, "
            "'active');\n"),
        {{QStringLiteral("ws"), workspaceId},
         {QStringLiteral("p"), tenancy.propertyId},
         {QStringLiteral("u"), tenancy.unitId},
         {QStringLiteral("t"), tenancy.tenantId},
         {QStringLiteral("tn"), tenancy.tenancyId},
         {QStringLiteral("start"), startDate.toString(Qt::ISODate)},
         {QStringLiteral("rent"), QString::number(agreedRentMinorUnits)},
         {QStringLiteral("due"), dueDay ? QString::number(*dueDay) : QString()},
         {QStringLiteral("pname"), names.propertyName},
         {QStringLiteral("ulabel"), names.unitLabel},
         {QStringLiteral("tname"), names.tenantName}});
    return tenancy;
}

QString addVacantUnit(const QString& workspaceId)
{
    const QString propertyId = unknownId();
    const QString unitId = unknownId();
    LiveClient::runSql(
        QStringLiteral("insert into public.properties (id, workspace_id, name) values (:'p', :'ws', 'Hill Side');\n"
                       "insert into public.units (id, workspace_id, property_id, label) values (:'u', :'ws', :'p', "
                       "'B-2');\n"),
        {{QStringLiteral("ws"), workspaceId}, {QStringLiteral("p"), propertyId}, {QStringLiteral("u"), unitId}});
    return unitId;
}

QString sqlValue(const QString& sql, const QList<std::pair<QString, QString>>& variables)
{
    QTemporaryFile output;
    if (!output.open())
        throw std::runtime_error("No temporary file for the query's output.");
    LiveClient::runSql(
        QStringLiteral("\\pset format unaligned\n\\pset tuples_only on\n\\o %1\n").arg(output.fileName()) + sql,
        variables);
    output.seek(0);
    return QString::fromUtf8(output.readAll()).section(QLatin1Char('\n'), 0, 0).trimmed();
}

QDate businessToday()
{
    const QDate today = QDate::fromString(sqlValue(QStringLiteral("select public.business_today()")), Qt::ISODate);
    if (!today.isValid())
        throw std::runtime_error("The back end gave no business day.");
    return today;
}

} // namespace LedgerSeed
