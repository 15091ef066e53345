/*
 * Checks workspace backups made through SupabaseBackupRepository against a live back end: their
 * content for the owner, and the refusals for everyone else tried. The first test seeds two
 * workspaces alike through the ordinary repositories, backs up one and compares each dataset with
 * a count taken by SQL, so the expected figures don't rest on the backup's own numbers. The other
 * tests ask for the same kind of backup as a staff member, as the owner of a different workspace
 * and without a sign-in, and expect a different sentence for each. Every test creates its own
 * owners and workspaces.
 */
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "production/repositories/backup_failure.h"
#include "production/supabase/repositories/supabase_backup_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"
#include "support/await_task.h"
#include "support/failure_message.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QTest>

#include <algorithm>
#include <map>

namespace {

// Properties (one archived), units, tenants, an ended and an active tenancy and a rent charge.
void seed(LedgerSeed::Owner& owner)
{
    SupabasePropertyRepository properties(*owner.client);
    SupabaseUnitRepository units(*owner.client);
    SupabaseTenantRepository tenants(*owner.client);
    SupabaseTenancyRepository tenancies(*owner.client);
    // The ids drive the order here: units need a property, and a tenancy needs a unit and a
    // tenant.
    const QString kept = awaitTask(properties.createProperty(QStringLiteral("Kept"), PropertyType::residential,
                                                             std::nullopt, owner.workspaceId))
                             .id;
    const QString gone = awaitTask(properties.createProperty(QStringLiteral("Gone"), PropertyType::commercial,
                                                             QStringLiteral("Old town"), owner.workspaceId))
                             .id;
    const QString unitA = awaitTask(units.createUnit(QStringLiteral("A"), 7000, kept, owner.workspaceId)).id;
    const QString unitB = awaitTask(units.createUnit(QStringLiteral("B"), 7500, kept, owner.workspaceId)).id;
    // Added before its property is archived, so the backup has to include a unit that belongs to
    // an archived property.
    awaitTask(units.createUnit(QStringLiteral("S"), 20000, gone, owner.workspaceId));
    awaitTask(properties.archiveProperty(gone));
    const QString first =
        awaitTask(tenants.createTenant(QStringLiteral("Old Tenant"), std::nullopt, owner.workspaceId)).id;
    const QString second =
        awaitTask(tenants.createTenant(QStringLiteral("New Tenant"), QStringLiteral("98765"), owner.workspaceId)).id;
    const Tenancy old =
        awaitTask(tenancies.startTenancy(unitA, first, QDate(2024, 1, 1), 700'000, std::nullopt, owner.workspaceId));
    // Ending the tenancy on 31 December also charges December's rent, which is the first of the
    // two rent charges expected later.
    awaitTask(tenancies.endTenancy(QDate(2024, 12, 31), old.id));
    // The 5 matches the charge booked below, which falls due on 2025-01-05 for the same 750'000.
    const Tenancy current =
        awaitTask(tenancies.startTenancy(unitB, second, QDate(2025, 1, 1), 750'000, 5, owner.workspaceId));

    Json parameters = Json::object();
    parameters["p_workspace_id"] = owner.workspaceId.toStdString();
    parameters["p_tenancy_id"] = current.id.toStdString();
    parameters["p_due_date"] = "2025-01-05";
    parameters["p_amount_minor_units"] = 750'000;
    // Books the second rent charge by calling the database function directly, without a rent
    // charge repository.
    awaitTask(owner.client->rpc(QStringLiteral("create_rent_charge"), std::move(parameters)));
}

qint64 storedCount(const QString& table, const QString& workspaceId)
{
    // A table name can't be passed as a value, so it is put into the text; the workspace id goes
    // in as the variable ws. Text that is not a number would become 0 through toLongLong.
    return LedgerSeed::sqlValue(
               QStringLiteral("select count(*) from public.%1 where workspace_id = :'ws';\n").arg(table),
               {{QStringLiteral("ws"), workspaceId}})
        .toLongLong();
}

} // namespace

class TestBackupRepositoryLive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupOfASeededWorkspace()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("backup.owner"));
        seed(owner);
        auto neighbour = LedgerSeed::ownerWithWorkspace(QStringLiteral("backup.neighbour"));
        // The neighbour gets identical rows, so a backup that mixed workspaces would show up in
        // the counts, for example 4 properties instead of 2.
        seed(neighbour);

        SupabaseBackupRepository backups(*owner.client);
        const WorkspaceBackupEnvelope backup = awaitTask(backups.generateWorkspaceBackup(owner.workspaceId));
        QCOMPARE(backup.workspaceId, owner.workspaceId);
        QCOMPARE(backup.generatedBy, owner.userId);
        QVERIFY(!backup.schemaVersion.isEmpty());
        QVERIFY(backup.generatedAt.isValid());
        // Allows the server's clock to differ from the local one by up to ten minutes in either
        // direction.
        QVERIFY(qAbs(backup.generatedAt.secsTo(QDateTime::currentDateTime())) < 600);

        // Every dataset's count is the number of its rows, and the rows are the workspace's own.
        QCOMPARE(backup.rowCounts.size(), backup.datasets.size());
        QCOMPARE(backup.columns.size(), backup.datasets.size());
        // Turned into a map for lookup by name, as the datasets and their counts are separate
        // lists.
        std::map<QString, qint64> counts(backup.rowCounts.begin(), backup.rowCounts.end());
        for (const auto& [name, rows] : backup.datasets) {
            // Has to come before counts.at(name), which throws on a missing name; this way the
            // test fails with the dataset's name instead.
            QVERIFY2(counts.count(name) == 1, qPrintable(name));
            QCOMPARE(counts.at(name), qint64(rows.size()));
            // The dataset's name doubles as the table name, so datasets without an entry in the
            // list below are checked against the database too.
            QCOMPARE(counts.at(name), storedCount(name, owner.workspaceId));
            for (std::size_t index = 0; index < rows.size(); ++index) {
                // Each row is available as JSON text and is parsed on its own to read its
                // workspace_id.
                const Json row = parseJsonBytes(rows.text(index));
                QCOMPARE(QString::fromStdString(row.at("workspace_id").get<std::string>()), owner.workspaceId);
            }
        }
        // Fixed figures from seed(), needed because the loop above would also pass if backup and
        // tables were both empty. The two properties include the archived one.
        const std::map<QString, qint64> expected = {{QStringLiteral("properties"), 2},
                                                    {QStringLiteral("units"), 3},
                                                    {QStringLiteral("tenants"), 2},
                                                    {QStringLiteral("tenancies"), 2},
                                                    // The current tenancy's, and December's rent, which
                                                    // ending the old one on the 31st charged.
                                                    {QStringLiteral("rent_charges"), 2}};
        for (const auto& [name, count] : expected)
            QCOMPARE(counts.at(name), count);

        const auto propertyColumns = std::find_if(backup.columns.begin(), backup.columns.end(),
                                                  [](const auto& entry) { return entry.first == "properties"; });
        // Checked before the iterator is used: without a properties entry it would be the end
        // iterator.
        QVERIFY(propertyColumns != backup.columns.end());
        QVERIFY(propertyColumns->second.contains(QStringLiteral("id")));
        QVERIFY(propertyColumns->second.contains(QStringLiteral("archived_at")));
    }

    void onlyTheOwner()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("backup.boss"));
        auto staff = LiveSignIn::newUserClient(QStringLiteral("backup.staff"));
        // Membership alone is not enough: this user belongs to the workspace as staff and still
        // gets the owner-only sentence.
        LedgerSeed::addMember(owner.workspaceId, staff->auth().currentUser()->id, QStringLiteral("staff"));
        SupabaseBackupRepository staffBackups(*staff);
        QCOMPARE(failureMessage<BackupFailure>(staffBackups.generateWorkspaceBackup(owner.workspaceId)),
                 QString::fromLatin1(SupabaseBackupRepository::kOwnerOnlyMessage));

        // Owning some other workspace gives no right here. As a non-member this user gets the
        // general permission sentence, not the owner-only one.
        auto stranger = LedgerSeed::ownerWithWorkspace(QStringLiteral("backup.stranger"));
        SupabaseBackupRepository strangerBackups(*stranger.client);
        QCOMPARE(failureMessage<BackupFailure>(strangerBackups.generateWorkspaceBackup(owner.workspaceId)),
                 QString::fromLatin1(RepositoryFailure::kPermissionMessage));
    }

    void withoutSignIn()
    {
        auto owner = LedgerSeed::ownerWithWorkspace(QStringLiteral("backup.anon"));
        // Started but never signed in, so the request has no user behind it and is answered as an
        // expired session.
        SupabaseClient signedOut(LiveClient::options());
        awaitTask(signedOut.start());
        SupabaseBackupRepository backups(signedOut);
        QCOMPARE(failureMessage<BackupFailure>(backups.generateWorkspaceBackup(owner.workspaceId)),
                 QString::fromLatin1(SupabaseBackupRepository::kSessionExpiredMessage));
    }
};

QTEST_GUILESS_MAIN(TestBackupRepositoryLive)
#include "live_test_backup_repository.moc"
