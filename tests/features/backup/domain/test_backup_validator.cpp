// Validation of backup files: what each kind of damage reports, and the summary of a valid one.

#include "features/backup/domain/backup_checks.h"
#include "features/backup/domain/backup_json.h"
#include "features/backup/domain/backup_package_builder.h"
#include "features/backup/domain/backup_validator.h"
#include "platform/clock/clock.h"

#include "support/backup_fixtures.h"

#include <QHash>
#include <QTest>

#include <functional>

using nlohmann::ordered_json;
using namespace BackupFixtures;

namespace {

// Entry paths inside the archive. Helpers look entries up by these exact strings, and the "missing
// required file(s)" messages below repeat them in the same spelling.
const QString kManifest = QStringLiteral("System/manifest.json");
const QString kBackup = QStringLiteral("System/backup.json");

// Builds the archive with the production builder, so its manifest, checksums and CSV files agree
// before a test damages one of them. The default argument is evaluated on each call, so a test
// that edits its envelope can't affect another.
QByteArray validArchive(const WorkspaceBackupEnvelope& envelope = consistentEnvelope())
{
    return buildBackupPackage(envelope, QStringLiteral("Sunrise Rentals"), Clock::now()).bytes;
}

// Reduces a validation to its messages, so a table row can state the whole expected outcome as one
// list; an empty list means the archive passed.
QStringList errorsOf(const QByteArray& archive)
{
    const BackupValidationResult result = validateBackupArchive(archive);
    // A result must be valid exactly when it has no errors. The comparison is true for the two
    // contradictory cases: valid with one error gives true == true, invalid with none gives false
    // == false. Either returns a marker that no table row expects, so the contradiction fails the
    // test instead of passing as an empty list.
    if (result.isValid == !result.errors.isEmpty())
        return {QStringLiteral("<inconsistent result>")};
    return result.errors;
}

// The archive with one dataset of backup.json edited (row counts left as the manifest has them).
QByteArray withDataset(const QByteArray& archive, const char* name, const std::function<void(ordered_json&)>& edit)
{
    // The non-const operator[] adds a null entry when the dataset is absent, so a mistyped name
    // creates a new dataset instead of failing. Because the manifest's counts stay, an edit that
    // adds or removes rows must also expect a row count message.
    return withBackupJson(archive, [&](ordered_json& backup) { edit(backup["datasets"][name]); });
}

// Shared by two rows of the problems table, one with several broken units and one with a single
// broken unit, since the text is the same however many units are affected.
const QString kUnitMessage =
    QStringLiteral("Relational check failed: a unit references a property that is not present in this backup.");

// What a check came to: its messages (and the summary of a valid backup), or the error it raised.
QString outcomeOf(const std::function<BackupValidationResult()>& check)
{
    // The check runs inside the try block, so a format error raised at any step of it becomes a
    // comparable text. Other exceptions pass through and fail the test.
    try {
        const BackupValidationResult result = check();
        QString text = result.errors.join(QLatin1Char('\n'));
        // A failed check gives its messages joined by line breaks. A valid one gives text such as
        // "valid: ws-1 Sunrise Rentals 2025-04-03T09:05:07.250Z properties=2", so two outcomes are
        // equal only if the identity, name, time and counts agree too.
        if (result.summary) {
            text += QStringLiteral("valid: ") + result.summary->workspaceId + QLatin1Char(' ') +
                    result.summary->workspaceName.value_or(QStringLiteral("-")) + QLatin1Char(' ') +
                    result.summary->generatedAt.toUTC().toString(Qt::ISODateWithMs);
            // Counts are appended in the order the summary holds them, so two summaries with the
            // same counts in a different order are told apart.
            for (const auto& [name, count] : result.summary->rowCounts)
                text += QStringLiteral(" %1=%2").arg(name).arg(count);
        }
        return text;
    } catch (const BackupFormatError&) {
        return QStringLiteral("format error");
    }
}

// The check with backup.json read whole: what reading it a part at a time must come to.
BackupValidationResult checkedWhole(const QByteArray& archive)
{
    // Maps each path to the digest of its bytes, which checkBackupFiles receives in place of the
    // archive itself.
    QHash<QString, QString> digests;
    QByteArray manifestText;
    QByteArray backupText;
    // One pass collects the digests and the two system texts. A system file that is absent would
    // leave its text empty and end in the unreadable message below, so this reference has no
    // separate answer for missing files; the rows that use it keep both.
    for (const ZipArchive::Entry& file : entriesOf(archive)) {
        digests.insert(file.path, sha256Hex(file.bytes));
        if (file.path == kManifest)
            manifestText = file.bytes;
        if (file.path == kBackup)
            backupText = file.bytes;
    }
    // Both texts are read with the limit kMaxBackupJsonDepth, so a text nested too deeply is
    // refused here as well and the two ways of reading can be compared at the boundary.
    const auto manifest = readBackupJson(manifestText, kMaxBackupJsonDepth);
    const auto backup = readBackupJson(backupText, kMaxBackupJsonDepth);
    // Text that parses but isn't an object, such as "[]" or "7", is treated like text that doesn't
    // parse. Testing the optionals first keeps the is_object() calls from reaching an empty one.
    if (!manifest || !backup || !manifest->is_object() || !backup->is_object()) {
        return BackupValidationResult{false,
                                      {"manifest.json or backup.json could not be read as valid JSON — the "
                                       "archive may be corrupted."},
                                      std::nullopt};
    }
    // A BackupFormatError raised in here is left to the caller; outcomeOf turns it into text.
    return checkBackupFiles(*manifest, *backup, digests);
}

// backup.json of the valid archive with its text passed through `edit`.
QByteArray withBackupText(const std::function<QByteArray(QByteArray)>& edit)
{
    // The edit works on raw text because a parsed ordered_json can't carry a repeated key, a
    // byte-order mark or broken syntax through to the archive. It gets its own copy of the text,
    // while the archive it came from supplies the other entries.
    const QByteArray valid = validArchive();
    return withBackupJsonText(valid, edit(entry(valid, kBackup)));
}

} // namespace

// Qt Test runs the private slots in order; a slot with a partner ending in _data runs once for
// each row that partner adds. The tables check exact messages, agreement between the two ways of
// reading, values that raise an error, and the nesting limit.
class TestBackupValidator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aFreshBackupIsValid()
    {
        const BackupValidationResult result = validateBackupArchive(validArchive());
        QVERIFY(result.isValid);
        QVERIFY(result.errors.isEmpty());
        // QVERIFY leaves the function when it fails, so the dereferences below can't touch an
        // empty summary.
        QVERIFY(result.summary.has_value());
        QCOMPARE(result.summary->workspaceId, QStringLiteral("ws-1"));
        QCOMPARE(result.summary->workspaceName, std::optional<QString>(QStringLiteral("Sunrise Rentals")));
        // The 250 milliseconds are compared too, so a timestamp cut to whole seconds on its way
        // through backup.json would fail.
        QCOMPARE(result.summary->generatedAt.toUTC(), QDateTime(QDate(2025, 4, 3), QTime(9, 5, 7, 250), Qt::UTC));
        QCOMPARE(result.summary->rowCounts.size(), std::size_t(6));
        // Checking the first pair as well as the size pins the order: the properties come first,
        // with their two rows.
        QCOMPARE(result.summary->rowCounts.front(), std::make_pair(QStringLiteral("properties"), qint64(2)));
    }

    // Each row damages one copy of the same valid archive and lists the messages in the order the
    // validator must give them. Rows with an empty list record oddities that are accepted.
    void problems_data()
    {
        // The column names and types must match the QFETCH calls in problems(), which look them up
        // by name at run time.
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<QStringList>("errors");
        const QByteArray valid = validArchive();

        QTest::newRow("plain text named .zip")
            << QByteArray("id,name\n1,Asha\n")
            << QStringList{"This file is not a valid ZIP archive, or it is corrupted."};
        // Passing std::nullopt for the bytes takes the entry out of the archive, unlike an empty
        // QByteArray, which would leave an empty file.
        QTest::newRow("no backup.json")
            << withEntry(valid, kBackup, std::nullopt)
            << QStringList{"This does not look like an Ulmora backup — missing required file(s): System/backup.json."};
        // Both missing paths are reported in one message, the manifest first, although backup.json
        // was removed first.
        QTest::newRow("neither system file")
            << withEntry(withEntry(valid, kBackup, std::nullopt), kManifest, std::nullopt)
            << QStringList{"This does not look like an Ulmora backup — missing required file(s): "
                           "System/manifest.json, System/backup.json."};
        QTest::newRow("manifest not JSON")
            << withEntry(valid, kManifest, QByteArray("{\"backup_format_version\": "))
            << QStringList{"manifest.json or backup.json could not be read as valid JSON — the archive may be "
                           "corrupted."};
        // "[]" is valid JSON, but the top level must be an object, so it gets the same message as
        // text that doesn't parse.
        QTest::newRow("backup a list")
            << withEntry(valid, kBackup, QByteArray("[]"))
            << QStringList{"manifest.json or backup.json could not be read as valid JSON — the archive may be "
                           "corrupted."};
        QTest::newRow("version 2")
            << withJson(valid, kManifest, [](ordered_json& m) { m["backup_format_version"] = "2"; })
            << QStringList{"Unsupported backup format version \"2\" (this app supports \"1\"). This backup may have "
                           "been created by a newer or older version of Ulmora."};
        // With no version at all, the message puts the word "missing" where the version would
        // stand.
        QTest::newRow("version missing")
            << withJson(valid, kManifest, [](ordered_json& m) { m.erase("backup_format_version"); })
            << QStringList{"Unsupported backup format version \"missing\" (this app supports \"1\"). This backup may "
                           "have been created by a newer or older version of Ulmora."};
        // Only the manifest's id changes, so the two files disagree while each is well formed on
        // its own.
        QTest::newRow("other workspace")
            << withJson(valid, kManifest, [](ordered_json& m) { m["workspace_id"] = "ws-2"; })
            << QStringList{"Workspace identity mismatch between manifest.json and backup.json — this archive may "
                           "have been tampered with or assembled incorrectly."};
        // Overwriting the last byte keeps the file's length, so the digest alone can reveal the
        // change. The row depends on that byte not being 'X' already.
        QByteArray changedCsv = entry(valid, QStringLiteral("Data/units.csv"));
        changedCsv[changedCsv.size() - 1] = 'X';
        QTest::newRow("one changed CSV byte")
            << withEntry(valid, QStringLiteral("Data/units.csv"), changedCsv)
            << QStringList{"Checksum mismatch for Data/units.csv — this file may be corrupted or has been changed "
                           "since the backup was created."};
        // One deletion breaks two rules: a path in the manifest's file list has no entry, and a
        // dataset has no CSV. Both are reported, in that order.
        QTest::newRow("deleted CSV") << withEntry(valid, QStringLiteral("Data/tenants.csv"), std::nullopt)
                                     << QStringList{"Manifest references a file that is missing: Data/tenants.csv.",
                                                    "Missing human-readable CSV for dataset \"tenants\"."};
        QTest::newRow("count one too high")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["properties"] = 3; })
            << QStringList{"Row count mismatch for \"properties\": manifest says 3, archive contains 2."};
        // The name is inserted as it stands, its "%2" never taken for the count.
        QTest::newRow("a dataset name holding %2")
            << withJson(withBackupJson(valid,
                                       [](ordered_json& b) {
                                           // The dataset is put into backup.json without a CSV,
                                           // hence the second message. It has one row while the
                                           // manifest is made to say three, which gives the count
                                           // message.
                                           b["datasets"]["rent %2 log"] = ordered_json::array({{{"id", "x1"}}});
                                       }),
                        kManifest, [](ordered_json& m) { m["row_counts"]["rent %2 log"] = 3; })
            << QStringList{"Row count mismatch for \"rent %2 log\": manifest says 3, archive contains 1.",
                           "Missing human-readable CSV for dataset \"rent %2 log\"."};
        // The manifest's 2.9 is cut to 2, which equals the two properties in the archive, so
        // nothing is reported.
        QTest::newRow("decimal count truncated")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["properties"] = 2.9; })
            << QStringList{};
        // A count of 0 doesn't excuse the absence: a dataset named in the manifest must be present
        // in backup.json even if it is empty.
        QTest::newRow("dataset gone from backup.json")
            << withJson(valid, kManifest, [](ordered_json& m) { m["row_counts"]["leases"] = 0; })
            << QStringList{"Dataset \"leases\" listed in the manifest is missing from backup.json."};
        // Two units of a missing property: one message. A null reference is skipped.
        QTest::newRow("units of a missing property") << withDataset(valid, "units", [](ordered_json& units) {
            // The existing unit is pointed at p9 and a second one at p8, neither of which exists;
            // the third has no property. The two added rows also raise the count from 1 to 3, so
            // the count message comes first.
            units[0]["property_id"] = "p9";
            units.push_back(ordered_json::parse(R"j({"id": "u2", "property_id": "p8"})j"));
            units.push_back(ordered_json::parse(R"j({"id": "u3", "property_id": null})j"));
        }) << QStringList{"Row count mismatch for \"units\": manifest says 1, archive contains 3.", kUnitMessage};
        // A null payment_id is an accepted state for an allocation, so it must not be looked up
        // among the payments.
        QTest::newRow("allocation without payment")
            << withDataset(valid, "payment_allocations", [](ordered_json& rows) { rows[0]["payment_id"] = nullptr; })
            << QStringList{};
        QTest::newRow("every reference broken")
            << withBackupJson(valid,
                              [](ordered_json& b) {
                                  // The targets are changed and the references left alone: the
                                  // properties are emptied, and the unit, tenant, tenancy and
                                  // payment get new ids. Each reference then points at nothing,
                                  // giving five relational messages. Only the properties change
                                  // their number of rows, from 2 to 0, so there is one count
                                  // message.
                                  ordered_json& d = b["datasets"];
                                  d["properties"] = ordered_json::array();
                                  d["units"][0]["id"] = "u9";
                                  d["tenants"][0]["id"] = "t9";
                                  d["tenancies"][0]["id"] = "tn9";
                                  d["payments"][0]["id"] = "pay9";
                              })
            << QStringList{"Row count mismatch for \"properties\": manifest says 2, archive contains 0.",
                           kUnitMessage,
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
        // Compares the complete lists, so an extra message, a missing one or a different order
        // fails the row.
        QCOMPARE(errorsOf(archive), errors);
    }

    // backup.json is taken apart as it is read, row by row; that comes to what reading it whole does.
    void readingAPartAtATimeAsReadingWhole_data()
    {
        QTest::addColumn<QByteArray>("archive");
        // Returns the text from the first "datasets" key to the end, so it still includes the
        // brace that closes the outer object.
        const auto datasetsOf = [](QByteArray text) { return text.mid(text.indexOf("\"datasets\"")); };
        QTest::newRow("valid") << validArchive();
        // dump() without an indent writes no line breaks or padding, so reading must not depend on
        // the layout of the text. ordered_json keeps the keys in their original order.
        QTest::newRow("compact") << withBackupText(
            [](QByteArray text) { return QByteArray::fromStdString(ordered_json::parse(text.toStdString()).dump()); });
        QTest::newRow("a byte-order mark") << withBackupText([](QByteArray text) { return "\xEF\xBB\xBF" + text; });
        // Moves the datasets ahead of the other fields, so rows arrive before the fields that
        // normally precede them. The last two bytes are dropped to take off the outer object's
        // end, and the moved fields finish with a comma, which is why an extra "end" field closes
        // the object.
        QTest::newRow("datasets first") << withBackupText([&](QByteArray text) {
            const QByteArray datasets = datasetsOf(text);
            return "{" + datasets.left(datasets.size() - 2) + ",\n" + text.mid(1, text.indexOf("\"datasets\"") - 1) +
                   "\"end\": 1}";
        });
        // The inserted copy holds a unit of the missing property p9. Once the real datasets
        // replaces it, nothing noted from the first copy may remain, or the valid backup would be
        // reported as broken.
        QTest::newRow("datasets twice, the last kept") << withBackupText([](QByteArray text) {
            return text.replace(
                "\"schema_version\"",
                "\"datasets\": {\"units\": [{\"id\": \"u1\", \"property_id\": \"p9\"}]}, \"schema_version\"");
        });
        // Here the later copy is the damaged one and holds nothing but units. It must replace the
        // earlier datasets entirely; merging the two would hide that the other datasets are gone.
        QTest::newRow("datasets twice, a broken reference in the last") << withBackupText([&](QByteArray text) {
            return text.left(text.size() - 1) +
                   ", \"datasets\": {\"units\": [{\"id\": \"u1\", \"property_id\": \"p9\"}]}}";
        });
        // Repeats a key one level further in, with a unit u7 of a missing property p7. Notes about
        // units must follow whichever list the whole reading keeps.
        QTest::newRow("a dataset twice") << withBackupText([](QByteArray text) {
            return text.replace("\"tenants\": [",
                                "\"units\": [{\"id\": \"u7\", \"property_id\": \"p7\"}],\n \"tenants\": [");
        });
        QTest::newRow("datasets null") << withBackupJson(validArchive(),
                                                         [](ordered_json& b) { b["datasets"] = nullptr; });
        QTest::newRow("datasets a list") << withBackupJson(
            validArchive(), [](ordered_json& b) { b["datasets"] = ordered_json::array(); });
        QTest::newRow("units an object") << withDataset(validArchive(), "units",
                                                        [](ordered_json& u) { u = ordered_json::object(); });
        // The text is added after a proper unit, so the wrong type turns up when part of the
        // dataset has already been taken in.
        QTest::newRow("a unit a text") << withDataset(validArchive(), "units",
                                                      [](ordered_json& u) { u.push_back("u2"); });
        // The braces make a list of two plain values, "n1" and 2, not an object. No reference
        // check concerns this dataset, so the row covers values that aren't objects where no ids
        // are needed.
        QTest::newRow("a row of another dataset a text") << withBackupJson(validArchive(), [](ordered_json& b) {
            b["datasets"]["notes"] = {"n1", 2};
        });
        QTest::newRow("a property id a number")
            << withDataset(validArchive(), "properties", [](ordered_json& p) { p[0]["id"] = 7; });
        QTest::newRow("a payment of a missing tenancy")
            << withDataset(validArchive(), "payments", [](ordered_json& p) { p[0]["tenancy_id"] = "tn9"; });
        // The first tenancy_id is broken and the second is good. A reader that checked a reference
        // as soon as it met it would report tn9.
        QTest::newRow("a reference twice in a row, the last kept") << withBackupText([](QByteArray text) {
            return text.replace("\"tenancy_id\": \"tn1\"", "\"tenancy_id\": \"tn9\", \"tenancy_id\": \"tn1\"");
        });
        // Removing the closing quote makes the string run on into the text after it, so the syntax
        // fails after earlier rows have been read. The outcome must be that of an unreadable file,
        // with nothing left from those rows.
        QTest::newRow("broken inside a row")
            << withBackupText([](QByteArray text) { return text.replace("\"A-101\"", "\"A-101"); });
        // The object is complete before the stray list appears, so reading has to go on to the end
        // of the text before accepting it.
        QTest::newRow("text after the object") << withBackupText([](QByteArray text) { return text + " []"; });
        QTest::newRow("cut short") << withBackupText([](QByteArray text) { return text.left(text.size() - 2); });
        QTest::newRow("an empty object") << withBackupText([](QByteArray) { return QByteArray("{}"); });
        // The "datasets" key sits in an object inside a list, so it must not be taken for the one
        // at the top level.
        QTest::newRow("a list") << withBackupText([](QByteArray) { return QByteArray("[{\"datasets\": {}}]"); });
        QTest::newRow("a number") << withBackupText([](QByteArray) { return QByteArray("7"); });
        // A row lies three levels deep: 253 levels in it make 256, 254 make too many.
        for (const int levels : {253, 254}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 levels in a row").arg(levels)))
                << withDataset(validArchive(), "payment_allocations", [levels](ordered_json& rows) {
                       // The first empty list is already one level, so the loop adds levels - 1
                       // more. The three levels above it are the datasets object, the dataset's
                       // list and the row; the outermost object isn't counted, just as in
                       // deepNestingIsTakenForDamage.
                       ordered_json deep = ordered_json::array();
                       for (int i = 1; i < levels; ++i)
                           deep = ordered_json::array({deep});
                       rows[0]["meta"] = deep;
                   });
        }
    }
    void readingAPartAtATimeAsReadingWhole()
    {
        QFETCH(QByteArray, archive);
        // The reference outcome is worked out once, then compared with both the single call and
        // the stepped check.
        const QString whole = outcomeOf([&] { return checkedWhole(archive); });
        QCOMPARE(outcomeOf([&] { return validateBackupArchive(archive); }), whole);
        // However far each step goes, the same.
        BackupArchiveCheck check(archive);
        // step() returns true while work remains, and result() is asked for after it returns
        // false. Both run inside outcomeOf, so an error raised in the middle of the steps is
        // compared like any other outcome.
        QCOMPARE(outcomeOf([&] {
                     while (check.step()) {
                     }
                     return check.result();
                 }),
                 whole);
    }

    void missingGenerationTimeIsNow()
    {
        // The time filled in lies between two readings of the clock; a second of slack on each
        // side keeps rounding from failing the test.
        const QDateTime before = Clock::now().addSecs(-1);
        const QByteArray archive = withBackupJson(validArchive(), [](ordered_json& b) { b.erase("generated_at"); });
        const BackupValidationResult result = validateBackupArchive(archive);
        // On failure this prints the messages; on success it also guards the summary that is
        // dereferenced next.
        QVERIFY2(result.isValid, qPrintable(result.errors.join('\n')));
        QVERIFY(result.summary->generatedAt >= before);
        QVERIFY(result.summary->generatedAt <= Clock::now().addSecs(1));
    }

    // These values have a type the format doesn't allow, and they raise BackupFormatError instead
    // of adding a message. The problems table has near neighbours that don't raise it: the version
    // "2" as text, the count 2.9 and a null payment_id.
    void valuesOfTheWrongTypeAreErrors_data()
    {
        QTest::addColumn<QByteArray>("archive");
        const QByteArray valid = validArchive();
        QTest::newRow("version a number")
            << withJson(valid, kManifest, [](ordered_json& m) { m["backup_format_version"] = 1; });
        QTest::newRow("checksums a list")
            << withJson(valid, kManifest, [](ordered_json& m) { m["file_checksums_sha256"] = ordered_json::array(); });
        QTest::newRow("count a text") << withJson(valid, kManifest,
                                                  [](ordered_json& m) { m["row_counts"]["units"] = "1"; });
        QTest::newRow("datasets a list") << withBackupJson(
            valid, [](ordered_json& b) { b["datasets"] = ordered_json::array(); });
        // A missing id differs from a null reference: the unit can't be entered among the known
        // ids, so this is an error and not a skipped check.
        QTest::newRow("unit without id") << withDataset(valid, "units",
                                                        [](ordered_json& units) { units[0].erase("id"); });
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
        // A reader that followed the nesting by recursion without a limit could run out of stack
        // here and end the whole test program, not just this row.
        QTest::newRow("100,000 levels") << 100000 << false;
    }
    void deepNestingIsTakenForDamage()
    {
        QFETCH(int, lists);
        QFETCH(bool, readable);
        // For two lists the text is {"a": [[]]}. The object around them isn't counted, so 256
        // lists are exactly 256 levels.
        const QByteArray deep = QByteArray("{\"a\": ") + QByteArray(lists, '[') + QByteArray(lists, ']') + "}";
        const QStringList unreadable{
            "manifest.json or backup.json could not be read as valid JSON — the archive may be "
            "corrupted."};
        // A readable row must give something other than the unreadable message; the exact messages
        // are left open, since this manifest lacks its required fields.
        QCOMPARE(errorsOf(withEntry(validArchive(), kManifest, deep)) != unreadable, readable);
    }
};

// Runs without a GUI, as nothing here shows a widget. The moc file is included after the class
// because a class with Q_OBJECT declared in a .cpp needs its generated code in the same file.
QTEST_GUILESS_MAIN(TestBackupValidator)
#include "test_backup_validator.moc"
