#include "platform/supabase/backend_error.h"
#include "production/supabase/repositories/supabase_backup_repository.h"
#include "production/supabase/repositories/supabase_property_repository.h"
#include "production/supabase/repositories/supabase_tenancy_repository.h"
#include "production/supabase/repositories/supabase_tenant_repository.h"
#include "production/supabase/repositories/supabase_unit_repository.h"

#include <QTest>

#include <functional>
#include <map>

namespace {

using Mapping = std::function<QString(const BackendError&)>;

const std::map<QString, Mapping>& mappings()
{
    static const std::map<QString, Mapping> all = {
        {QStringLiteral("property"), &SupabasePropertyRepository::messageFor},
        {QStringLiteral("unit"), &SupabaseUnitRepository::messageFor},
        {QStringLiteral("tenant"), &SupabaseTenantRepository::messageFor},
        {QStringLiteral("tenancy"), &SupabaseTenancyRepository::messageFor},
        {QStringLiteral("backup"), &SupabaseBackupRepository::messageFor},
    };
    return all;
}

const QString kPermission = QStringLiteral("You don't have permission to do that in this workspace.");
const QString kProperty = QStringLiteral("Something went wrong saving this property. Please try again.");
const QString kUnit = QStringLiteral("Something went wrong saving this unit. Please try again.");
const QString kDuplicateUnit = QStringLiteral("This property already has a unit with that name.");
const QString kTenant = QStringLiteral("Something went wrong saving this tenant. Please try again.");
const QString kTenancy = QStringLiteral("Something went wrong saving this tenancy. Please try again.");
const QString kSecondActive = QStringLiteral("This unit already has an active tenancy.");
const QString kDueDay = QStringLiteral("Rent due day must be between 1 and 31.");
const QString kEndDate = QStringLiteral("End date cannot be before the start date.");
const QString kOwnerOnly = QStringLiteral("Only the workspace owner can download a full account backup.");
const QString kSession = QStringLiteral("Your session has expired. Please sign in again.");
const QString kBackup = QStringLiteral("Something went wrong generating your backup. Please try again.");

} // namespace

class TestPortfolioRepositoryMessages : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sentenceOfError_data()
    {
        QTest::addColumn<QString>("repository");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("sentence");

        const QString rls = QStringLiteral("new row violates row-level security policy for table \"x\"");
        const QString duplicate = QStringLiteral("duplicate key value violates unique constraint \"k\"");
        const QString noRow = QStringLiteral("JSON object requested, multiple (or no) rows returned");
        for (const char* repository : {"property", "unit", "tenant", "tenancy", "backup"})
            QTest::addRow("%s: 42501", repository) << repository << "42501" << rls << kPermission;

        QTest::newRow("property: duplicate key is no sentence of its own") << "property"
                                                                           << "23505" << duplicate << kProperty;
        QTest::newRow("property: no single row") << "property"
                                                 << "PGRST116" << noRow << kProperty;
        QTest::newRow("property: code compared exactly") << "property"
                                                         << "42501 " << rls << kProperty;

        QTest::newRow("unit: duplicate label") << "unit"
                                               << "23505" << duplicate << kDuplicateUnit;
        QTest::newRow("unit: check") << "unit"
                                     << "23514" << QStringLiteral("violates check constraint") << kUnit;
        QTest::newRow("unit: archived with an active tenancy")
            << "unit"
            << "23514" << QStringLiteral("unit u1 has an active tenancy (units_archive_active_tenancy)")
            << QStringLiteral("This unit has an active tenancy. End it before archiving.");
        QTest::newRow("property: archived with an occupied unit")
            << "property"
            << "23514" << QStringLiteral("property p1 has occupied units (properties_archive_occupied_units)")
            << QStringLiteral("This property has occupied units. End their tenancies before archiving.");
        QTest::newRow("property: another check") << "property"
                                                 << "23514" << QStringLiteral("violates check constraint") << kProperty;
        QTest::newRow("unit: foreign key") << "unit"
                                           << "23503" << QString() << kUnit;
        QTest::newRow("unit: no single row") << "unit"
                                             << "PGRST116" << noRow << kUnit;

        QTest::newRow("tenant: duplicate key") << "tenant"
                                               << "23505" << duplicate << kTenant;
        QTest::newRow("tenant: several active tenancies") << "tenant"
                                                          << "PGRST116" << noRow << kTenant;

        const QString dueDay = QStringLiteral(
            "new row for relation \"tenancies\" violates check constraint \"tenancies_due_day_range_chk\"");
        const QString endDate = QStringLiteral(
            "new row for relation \"tenancies\" violates check constraint \"tenancies_end_after_start_chk\"");
        QTest::newRow("tenancy: second active tenancy") << "tenancy"
                                                        << "23505" << duplicate << kSecondActive;
        QTest::newRow("tenancy: due day out of range") << "tenancy"
                                                       << "23514" << dueDay << kDueDay;
        QTest::newRow("tenancy: end before start") << "tenancy"
                                                   << "23514" << endDate << kEndDate;
        QTest::newRow("tenancy: any other check") << "tenancy"
                                                  << "23514" << QStringLiteral("tenancies_state_chk") << kEndDate;
        QTest::newRow("tenancy: constraint name in other case")
            << "tenancy"
            << "23514" << QStringLiteral("TENANCIES_DUE_DAY_RANGE_CHK") << kEndDate;
        QTest::newRow("tenancy: constraint name under another code") << "tenancy"
                                                                     << "P0001" << dueDay << kTenancy;
        QTest::newRow("tenancy: foreign key") << "tenancy"
                                              << "23503" << QString() << kTenancy;
        // However a tenancy ends, money only its settlement books is not left behind, and it ends on
        // a day that has come.
        QTest::newRow("tenancy: money to settle")
            << "tenancy"
            << "P0001"
            << QStringLiteral(
                   "tenancy 5a holds money to settle (deposit 2000000, unallocated 0, paid beyond the end 0)")
            << QStringLiteral("This tenancy holds money to settle — end it with its move-out settlement.");
        QTest::newRow("tenancy: end after today") << "tenancy"
                                                  << "P0001" << QStringLiteral("end date 2026-03-21 is after today")
                                                  << QStringLiteral("End date cannot be after today.");
        QTest::newRow("tenancy: an ended tenancy's end date")
            << "tenancy"
            << "P0001" << QStringLiteral("tenancy 5a has ended on 2026-03-10; its end date cannot change")
            << QStringLiteral("This tenancy has already ended.");
        QTest::newRow("tenancy: agreed rent beyond the bound")
            << "tenancy"
            << "23514"
            << QStringLiteral("new row for relation \"tenancies\" violates check constraint "
                              "\"tenancies_agreed_rent_minor_units_bound_chk\"")
            << QStringLiteral("Enter an amount of at most ₹10,00,00,00,000.00.");
        QTest::newRow("unit: rent beyond the bound")
            << "unit"
            << "23514"
            << QStringLiteral("new row for relation \"units\" violates check constraint "
                              "\"units_monthly_rent_minor_units_bound_chk\"")
            << QStringLiteral("Enter an amount of at most ₹10,00,00,00,000.00.");

        QTest::newRow("backup: not the owner")
            << "backup"
            << "P0001" << QStringLiteral("only the workspace owner can download a full account backup") << kOwnerOnly;
        QTest::newRow("backup: no sign-in")
            << "backup"
            << "P0001" << QStringLiteral("generate_workspace_backup requires an authenticated user") << kSession;
        QTest::newRow("backup: both fragments, owner first")
            << "backup"
            << "P0001" << QStringLiteral("requires an authenticated user; only the workspace owner may ask")
            << kOwnerOnly;
        QTest::newRow("backup: fragment in other case")
            << "backup"
            << "P0001" << QStringLiteral("Only the workspace owner can download") << kBackup;
        QTest::newRow("backup: other raised message") << "backup"
                                                      << "P0001" << QStringLiteral("no such workspace") << kBackup;
        QTest::newRow("backup: fragment under another code")
            << "backup"
            << "22023" << QStringLiteral("only the workspace owner") << kBackup;
        QTest::newRow("backup: unknown function") << "backup"
                                                  << "PGRST202" << QString() << kBackup;
    }
    void sentenceOfError()
    {
        QFETCH(QString, repository);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(QString, sentence);
        QCOMPARE(mappings().at(repository)(BackendError(code, message)), sentence);
    }
};

QTEST_GUILESS_MAIN(TestPortfolioRepositoryMessages)
#include "test_portfolio_repository_messages.moc"
