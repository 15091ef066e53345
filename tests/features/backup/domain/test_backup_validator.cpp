// Validation of backup files: what each kind of damage reports, and the summary of a valid one.

#include "features/backup/domain/backup_package_builder.h"
#include "features/backup/domain/backup_validator.h"

#include "support/backup_fixtures.h"

#include <QTest>

using nlohmann::ordered_json;
using namespace BackupFixtures;

namespace {

const QString kManifest = QStringLiteral("System/manifest.json");
const QString kBackup = QStringLiteral("System/backup.json");

QByteArray validArchive(const WorkspaceBackupEnvelope& envelope = consistentEnvelope())
{
    return buildBackupPackage(envelope, QStringLiteral("Sunrise Rentals"), QDateTime::currentDateTime()).bytes;
}

QStringList errorsOf(const QByteArray& archive)
{
    const BackupValidationResult result = validateBackupArchive(archive);
    if (result.isValid == !result.errors.isEmpty())
        return {QStringLiteral("<inconsistent result>")};
    return result.errors;
}

// The archive with one dataset of backup.json edited (row counts left as the manifest has them).
QByteArray withDataset(const QByteArray& archive, const char* name, const std::function<void(ordered_json&)>& edit)
{
    return withBackupJson(archive, [&](ordered_json& backup) { edit(backup["datasets"][name]); });
}

const QString kUnitMessage =
    QStringLiteral("Relational check failed: a unit references a property that is not present in this backup.");

} // namespace

class TestBackupValidator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFreshBackupIsValid()
    {
        const BackupValidationResult result = validateBackupArchive(validArchive());
        QVERIFY(result.isValid);
        QVERIFY(result.errors.isEmpty());
        QVERIFY(result.summary.has_value());
        QCOMPARE(result.summary->workspaceId, QStringLiteral("ws-1"));
        QCOMPARE(result.summary->workspaceName, std::optional<QString>(QStringLiteral("Sunrise Rentals")));
        QCOMPARE(result.summary->generatedAt.toUTC(), QDateTime(QDate(2025, 4, 3), QTime(9, 5, 7, 250), Qt::UTC));
        QCOMPARE(result.summary->rowCounts.size(), std::size_t(6));
        QCOMPARE(result.summary->rowCounts.front(), std::make_pair(QStringLiteral("properties"), qint64(2)));
    }

    void problems_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QStringList>("errors");
        const QByteArray valid = validArchive();

        QTest::newRow("plain text named .zip")
            << QByteArray("id,name\n1,Asha\n")
            << QStringList{"This file is not a valid ZIP archive, or it is corrupted."};
        QTest::newRow("no backup.json")
            << withEntry(valid, kBackup, std::nullopt)
            << QStringList{"This does not look like an Ulmora backup — missing required file(s): System/backup.json."};
        QTest::newRow("neither system file")
            << withEntry(withEntry(valid, kBackup, std::nullopt), kManifest, std::nullopt)
            << QStringList{"This does not look like an Ulmora backup — missing required file(s): "
                           "System/manifest.json, System/backup.json."};
        QTest::newRow("manifest not JSON")
            << withEntry(valid, kManifest, QByteArray("{\"backup_format_version\": "))
            << QStringList{"manifest.json or backup.json could not be read as valid JSON — the archive may be "
                           "corrupted."};
        QTest::newRow("backup a list")
            << withEntry(valid, kBackup, QByteArray("[]"))
            << QStringList{"manifest.json or backup.json could not be read as valid JSON — the archive may be "
                           "corrupted."};
        QTest::newRow("version 2")
            << withJson(valid, kManifest, [](ordered_json& m) { m["backup_format_version"] = "2"; })
            << QStringList{"Unsupported backup format version \"2\" (this app supports \"1\"). This backup may have "
                           "been created by a newer or older version of Ulmora."};
        QTest::newRow("version missing")
            << withJson(valid, kManifest, [](ordered_json& m) { m.erase("backup_format_version"); })
            << QStringList{"Unsupported backup format version \"missing\" (this app supports \"1\"). This backup may "
                           "have been created by a newer or older version of Ulmora."};
        QTest::newRow("other workspace")
            << withJson(valid, kManifest, [](ordered_json& m) { m["workspace_id"] = "ws-2"; })
            << QStringList{"Workspace identity mismatch between manifest.json and backup.json — this archive may "
                           "have been tampered with or assembled incorrectly."};
        QByteArray changedCsv = entry(valid, QStringLiteral("Data/units.csv"));
        changedCsv[changedCsv.size() - 1] = 'X';
        QTest::newRow("one changed CSV byte")
            << withEntry(valid, QStringLiteral("Data/units.csv"), changedCsv)
            << QStringList{"Checksum mismatch for Data/units.csv — this file may be corrupted or has been changed "
                           "since the backup was created."};
        QTest::newRow("deleted CSV")
            << withEntry(valid, QStringLiteral("Data/tenants.csv"), std::nullopt)
            << QStringList{"Manifest references a file that is missing: Data/tenants.csv.",
                           "Missing human-readable CSV for dataset \"tenants\"."};
        QTest::newRow("count one too high")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["properties"] = 3; })
            << QStringList{"Row count mismatch for \"properties\": manifest says 3, archive contains 2."};
        QTest::newRow("decimal count truncated")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["properties"] = 2.9; })
            << QStringList{};
        QTest::newRow("dataset gone from backup.json")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["leases"] = 0; })
            << QStringList{"Dataset \"leases\" listed in the manifest is missing from backup.json."};
        // Two units of a missing property: one message. A null reference is skipped.
        QTest::newRow("units of a missing property")
            << withDataset(valid, "units", [](ordered_json& units) {
                   units[0]["property_id"] = "p9";
                   units.push_back(ordered_json::parse(R"j({"id": "u2", "property_id": "p8"})j"));
                   units.push_back(ordered_json::parse(R"j({"id": "u3", "property_id": null})j"));
               })
            << QStringList{"Row count mismatch for \"units\": manifest says 1, archive contains 3.", kUnitMessage};
        QTest::newRow("allocation without payment")
            << withDataset(valid, "payment_allocations",
                           [](ordered_json& rows) { rows[0]["payment_id"] = nullptr; })
            << QStringList{};
        QTest::newRow("every reference broken")
            << withBackupJson(valid,
                        [](ordered_json& b) {
                            ordered_json& d = b["datasets"];
                            d["properties"] = ordered_json::array();
                            d["units"][0]["id"] = "u9";
                            d["tenants"][0]["id"] = "t9";
                            d["tenancies"][0]["id"] = "tn9";
                            d["payments"][0]["id"] = "pay9";
                        })
            << QStringList{"Row count mismatch for \"properties\": manifest says 2, archive contains 0.", kUnitMessage,
                           "Relational check failed: a tenancy references a unit that is not present in this backup.",
                           "Relational check failed: a tenancy references a tenant that is not present in this "
                           "backup.",
                           "Relational check failed: a payment references a tenancy that is not present in this "
                           "backup.",
                           "Relational check failed: a payment allocation references a payment that is not present in "
                           "this backup."};
    }
    void problems()
    {
        QFETCH(QByteArray, archive);
        QFETCH(QStringList, errors);
        QCOMPARE(errorsOf(archive), errors);
    }

    void missingGenerationTimeIsNow()
    {
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        const QByteArray archive = withBackupJson(validArchive(), [](ordered_json& b) { b.erase("generated_at"); });
        const BackupValidationResult result = validateBackupArchive(archive);
        QVERIFY2(result.isValid, qPrintable(result.errors.join('\n')));
        QVERIFY(result.summary->generatedAt >= before);
        QVERIFY(result.summary->generatedAt <= QDateTime::currentDateTime().addSecs(1));
    }

    void valuesOfTheWrongTypeAreErrors_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray valid = validArchive();
        QTest::newRow("version a number")
            << withJson(valid, kManifest, [](ordered_json& m) { m["backup_format_version"] = 1; });
        QTest::newRow("checksums a list")
            << withJson(valid, kManifest, [](ordered_json& m) { m["file_checksums_sha256"] = ordered_json::array(); });
        QTest::newRow("count a text")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["units"] = "1"; });
        QTest::newRow("datasets a list")
            << withBackupJson(valid, [](ordered_json& b) { b["datasets"] = ordered_json::array(); });
        QTest::newRow("unit without id")
            << withDataset(valid, "units", [](ordered_json& units) { units[0].erase("id"); });
        QTest::newRow("reference a number")
            << withDataset(valid, "payments", [](ordered_json& rows) { rows[0]["tenancy_id"] = 5; });
    }
    void valuesOfTheWrongTypeAreErrors()
    {
        QFETCH(QByteArray, archive);
        QVERIFY_THROWS_EXCEPTION(BackupFormatError, validateBackupArchive(archive));
    }

    // Values nested more than 256 deep are taken for damage, however the text is read; 256 levels
    // are not (the manifest then reads, and is found wanting for what it lacks).
    void deepNestingIsTakenForDamage_data()
    {
        QTest::addColumn<int>("lists");
        QTest::addColumn<bool>("readable");
        QTest::newRow("256 levels") << 256 << true;
        QTest::newRow("257 levels") << 257 << false;
        QTest::newRow("300 levels") << 300 << false;
        QTest::newRow("100,000 levels") << 100000 << false;
    }
    void deepNestingIsTakenForDamage()
    {
        QFETCH(int, lists);
        QFETCH(bool, readable);
        const QByteArray deep = QByteArray("{\"a\": ") + QByteArray(lists, '[') + QByteArray(lists, ']') + "}";
        const QStringList unreadable{"manifest.json or backup.json could not be read as valid JSON — the archive may be "
                                     "corrupted."};
        QCOMPARE(errorsOf(withEntry(validArchive(), kManifest, deep)) != unreadable, readable);
    }
};

QTEST_GUILESS_MAIN(TestBackupValidator)
#include "test_backup_validator.moc"
