#include "platform/supabase/supabase_client.h"
#include "production/repositories/tenancy_failure.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "support/await_task.h"
#include "support/failure_message.h"
#include "support/ledger_seed.h"

#include <QTest>
#include <QUuid>

namespace {

QString stored(const QString& column, const QString& tenancyId)
{
    return LedgerSeed::sqlValue(
        QStringLiteral("select coalesce(%1::text, '<null>') from public.tenancies where id = :'id';\n").arg(column),
        {{QStringLiteral("id"), tenancyId}});
}

// An owner's workspace with one property, two vacant units and a tenant.
struct Portfolio {
    LedgerSeed::Owner owner;
    QString unitA;
    QString unitB;
    QString tenantId;
};

Portfolio portfolio(const QString& tag)
{
    Portfolio p{LedgerSeed::ownerWithWorkspace(tag), {}, {}, {}};
    SupabasePropertyRepository properties(*p.owner.client);
    SupabaseUnitRepository units(*p.owner.client);
    SupabaseTenantRepository tenants(*p.owner.client);
    const QString propertyId =
        awaitTask(properties.createProperty(QStringLiteral("Rose Apartments"), PropertyType::residential, std::nullopt,
                                            p.owner.workspaceId))
            .id;
    p.unitA = awaitTask(units.createUnit(QStringLiteral("A"), 10000, propertyId, p.owner.workspaceId)).id;
    p.unitB = awaitTask(units.createUnit(QStringLiteral("B"), 11000, propertyId, p.owner.workspaceId)).id;
    p.tenantId = awaitTask(tenants.createTenant(QStringLiteral("Farah Khan"), std::nullopt, p.owner.workspaceId)).id;
    return p;
}

QStringList idsOf(const QList<Tenancy>& tenancies)
{
    QStringList ids;
    for (const Tenancy& tenancy : tenancies)
        ids << tenancy.id;
    return ids;
}

} // namespace

class TestTenancyRepositoryLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startEndAndRead()
    {
        Portfolio p = portfolio(QStringLiteral("tenancy.paths"));
        SupabaseTenancyRepository tenancies(*p.owner.client);

        const Tenancy first = awaitTask(tenancies.startTenancy(p.unitA, p.tenantId, QDate(2024, 3, 1), 1'000'050,
                                                               std::nullopt, p.owner.workspaceId));
        QCOMPARE(first.unitId, p.unitA);
        QCOMPARE(first.tenantId, p.tenantId);
        QCOMPARE(first.startDate, QDate(2024, 3, 1));
        QVERIFY(!first.endDate.has_value());
        QCOMPARE(first.agreedRentMinorUnits, qint64(1'000'050));
        QCOMPARE(first.state, TenancyState::active);
        QCOMPARE(stored(QStringLiteral("due_day"), first.id), QStringLiteral("<null>"));

        const Tenancy ended = awaitTask(tenancies.endTenancy(QDate(2024, 12, 31), first.id));
        QCOMPARE(ended.id, first.id);
        QCOMPARE(ended.state, TenancyState::ended);
        QCOMPARE(ended.endDate, std::optional<QDate>(QDate(2024, 12, 31)));

        const Tenancy second = awaitTask(
            tenancies.startTenancy(p.unitA, p.tenantId, QDate(2025, 1, 1), 1'100'000, 7, p.owner.workspaceId));
        QCOMPARE(stored(QStringLiteral("due_day"), second.id), QStringLiteral("7"));
        const Tenancy other = awaitTask(
            tenancies.startTenancy(p.unitB, p.tenantId, QDate(2025, 2, 1), 1'200'000, 31, p.owner.workspaceId));

        // Every state, newest created first; by unit when asked.
        QCOMPARE(idsOf(awaitTask(tenancies.getTenancies(p.owner.workspaceId))),
                 QStringList({other.id, second.id, first.id}));
        QCOMPARE(idsOf(awaitTask(tenancies.getTenancies(p.owner.workspaceId, p.unitA))),
                 QStringList({second.id, first.id}));
        const std::optional<Tenancy> read = awaitTask(tenancies.getTenancy(first.id));
        QVERIFY(read.has_value());
        QCOMPARE(read->state, TenancyState::ended);
        QCOMPARE(read->endDate, std::optional<QDate>(QDate(2024, 12, 31)));
        QVERIFY(!awaitTask(tenancies.getTenancy(QUuid::createUuid().toString(QUuid::WithoutBraces))).has_value());
    }

    void plannedMoveOut()
    {
        Portfolio p = portfolio(QStringLiteral("tenancy.moveout"));
        SupabaseTenancyRepository tenancies(*p.owner.client);
        const Tenancy tenancy = awaitTask(
            tenancies.startTenancy(p.unitA, p.tenantId, QDate(2025, 1, 1), 900'000, std::nullopt, p.owner.workspaceId));

        const Tenancy planned = awaitTask(tenancies.setPlannedMoveOutDate(QDate(2025, 8, 15), tenancy.id));
        QCOMPARE(planned.id, tenancy.id);
        QCOMPARE(planned.state, TenancyState::active);
        QCOMPARE(stored(QStringLiteral("planned_move_out_date"), tenancy.id), QStringLiteral("2025-08-15"));
        awaitTask(tenancies.setPlannedMoveOutDate(std::nullopt, tenancy.id));
        QCOMPARE(stored(QStringLiteral("planned_move_out_date"), tenancy.id), QStringLiteral("<null>"));
    }

    void refusalsOfTheBackEnd()
    {
        Portfolio p = portfolio(QStringLiteral("tenancy.refused"));
        SupabaseTenancyRepository tenancies(*p.owner.client);
        const Tenancy active = awaitTask(tenancies.startTenancy(p.unitA, p.tenantId, QDate(2025, 3, 10), 800'000,
                                                                std::nullopt, p.owner.workspaceId));

        QCOMPARE(failureMessage<TenancyFailure>(tenancies.startTenancy(p.unitA, p.tenantId, QDate(2025, 4, 1), 800'000,
                                                                       std::nullopt, p.owner.workspaceId)),
                 QString::fromLatin1(SupabaseTenancyRepository::kActiveTenancyExistsMessage));
        QCOMPARE(failureMessage<TenancyFailure>(
                     tenancies.startTenancy(p.unitB, p.tenantId, QDate(2025, 4, 1), 800'000, 32, p.owner.workspaceId)),
                 QString::fromLatin1(SupabaseTenancyRepository::kDueDayMessage));
        QCOMPARE(failureMessage<TenancyFailure>(
                     tenancies.startTenancy(p.unitB, p.tenantId, QDate(2025, 4, 1), 800'000, 0, p.owner.workspaceId)),
                 QString::fromLatin1(SupabaseTenancyRepository::kDueDayMessage));
        QCOMPARE(failureMessage<TenancyFailure>(tenancies.endTenancy(QDate(2025, 3, 9), active.id)),
                 QString::fromLatin1(SupabaseTenancyRepository::kEndBeforeStartMessage));
        QCOMPARE(stored(QStringLiteral("state"), active.id), QStringLiteral("active"));
        QCOMPARE(failureMessage<TenancyFailure>(
                     tenancies.endTenancy(QDate(2025, 3, 9), QUuid::createUuid().toString(QUuid::WithoutBraces))),
                 QString::fromLatin1(SupabaseTenancyRepository::kFallbackMessage));
        // Ending on the day it started is allowed.
        QCOMPARE(awaitTask(tenancies.endTenancy(QDate(2025, 3, 10), active.id)).state, TenancyState::ended);
    }

    void anotherWorkspaceIsRefused()
    {
        Portfolio p = portfolio(QStringLiteral("tenancy.owner"));
        auto stranger = LedgerSeed::ownerWithWorkspace(QStringLiteral("tenancy.stranger"));
        SupabaseTenancyRepository tenancies(*stranger.client);
        QCOMPARE(failureMessage<TenancyFailure>(tenancies.startTenancy(p.unitA, p.tenantId, QDate(2025, 1, 1), 100,
                                                                       std::nullopt, p.owner.workspaceId)),
                 QStringLiteral("You don't have permission to do that in this workspace."));
        // Nor may another workspace's units be let from one's own.
        QCOMPARE(failureMessage<TenancyFailure>(tenancies.startTenancy(p.unitA, p.tenantId, QDate(2025, 1, 1), 100,
                                                                       std::nullopt, stranger.workspaceId)),
                 QStringLiteral("You don't have permission to do that in this workspace."));
        QVERIFY(awaitTask(tenancies.getTenancies(p.owner.workspaceId)).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTenancyRepositoryLive)
#include "live_test_tenancy_repository.moc"
