// The backup package: its entries, CSV files, JSON files, README and file name.

#include "features/backup/domain/backup_csv_writer.h"
#include "features/backup/domain/backup_flat_row.h"
#include "features/backup/domain/backup_json.h"
#include "features/backup/domain/backup_package_builder.h"
#include "features/backup/domain/backup_validator.h"

#include "support/backup_fixtures.h"

#include <QTest>

using nlohmann::ordered_json;
using namespace BackupFixtures;

// Builds backup packages from workspace envelopes and checks the archive that comes out: entry
// order, file texts, digests and suggested name. The helpers copy a consistent envelope, add or
// clear datasets in it, and compute the expected backup.json independently; the tests then pass
// the result to buildBackupPackage or BackupPackageWriter and read entries back from the archive.
// Much of the checking concerns two routes for a row, copied from its own text or written from its
// parsed value, which must give identical files. The tests share no state. The declaration below
// lets QTest carry an envelope in a data column.
Q_DECLARE_METATYPE(WorkspaceBackupEnvelope)

namespace {

// A local time that reaches the tests' expectations through the suggested file name, as
// 20250403_143507. The generated_at texts come from the envelope's own time, 09:05:07.250 UTC, so
// a mix-up of the two clocks shows.
const QDateTime kBuiltAt(QDate(2025, 4, 3), QTime(14, 35, 7));

// backup.json as nlohmann writes the whole envelope as one value: what the file must hold byte for byte.
QByteArray wholeEnvelopeJson(const WorkspaceBackupEnvelope& envelope)
{
    // ordered_json keeps keys in the order they were inserted, where plain json would sort them.
    // Starting from object() makes an envelope without datasets give {} rather than null.
    ordered_json rowCounts = ordered_json::object();
    for (const auto& [name, count] : envelope.rowCounts)
        rowCounts[name.toStdString()] = count;
    ordered_json columns = ordered_json::object();
    for (const auto& [name, names] : envelope.columns) {
        // array() matters for a dataset with no columns: a default value that nothing is pushed to
        // would be written as null instead of [].
        ordered_json list = ordered_json::array();
        for (const QString& column : names)
            list.push_back(column.toStdString());
        columns[name.toStdString()] = std::move(list);
    }
    // Datasets stay in the envelope's order here, unlike the Data/ entries and the manifest's
    // included_datasets, which are sorted by name.
    ordered_json datasets = ordered_json::object();
    for (const auto& [name, rows] : envelope.datasets)
        datasets[name.toStdString()] = ordered_json(rowsOf(rows));
    // The order of these assignments is the key order expected in the file. Moving one changes the
    // expected bytes and fails each comparison made with this helper.
    ordered_json backup = ordered_json::object();
    backup["schema_version"] = envelope.schemaVersion.toStdString();
    // The time comes in two parts because QDateTime stops at milliseconds: .250 with 123 further
    // microseconds gives .250123.
    backup["generated_at"] = backupTimestampText(envelope.generatedAt, envelope.generatedAtMicroseconds).toStdString();
    backup["generated_by"] = envelope.generatedBy.toStdString();
    backup["workspace_id"] = envelope.workspaceId.toStdString();
    backup["row_counts"] = std::move(rowCounts);
    backup["columns"] = std::move(columns);
    backup["datasets"] = std::move(datasets);
    return backupJsonBytes(backup);
}

// Rows whose text nlohmann writes in ways of its own: escapes, numbers at their limits, empty and
// nested values.
const char* const kAwkwardRows =
    "[{}, {\"text\": \"line\\nbreak \\\"quoted\\\" \\\\ tab\\t ₹ ✓ \\u0001\", \"n\": 1e300, \"f\": -0.5, \"big\": "
    "18446744073709551615, \"neg\": -9223372036854775808, \"zero\": 0.0, \"nested\": {\"empty\": {}, \"list\": [], "
    "\"deep\": [[{\"a\": [1, {\"b\": null}]}]]}}]";

// The envelope with one more dataset of `rows` (JSON text of a list), its count and columns.
WorkspaceBackupEnvelope withDataset(WorkspaceBackupEnvelope envelope, const QString& name, const char* rows,
                                    const QStringList& columns = {})
{
    // The envelope is a copy, so the caller's stays as it was and calls can be nested to add
    // several datasets.
    std::vector<ordered_json> list;
    for (const ordered_json& row : ordered_json::parse(rows))
        list.push_back(row);
    // The count is taken from the parsed rows, and the same name goes into all three lists, so
    // counts, columns and datasets stay in step. Tests also rely on back() of each list meaning
    // the same dataset.
    envelope.rowCounts.emplace_back(name, qint64(list.size()));
    envelope.columns.emplace_back(name, columns);
    envelope.datasets.emplace_back(name, BackupRows::fromValues(list));
    return envelope;
}

// The envelope with one more dataset whose rows are `texts` as the back end sent them, side by side
// in one answer.
WorkspaceBackupEnvelope withRowTexts(WorkspaceBackupEnvelope envelope, const QList<QByteArray>& texts,
                                     const QStringList& columns)
{
    // Rebuilds one answer holding the rows as a JSON list and notes where each row lies in it. For
    // the texts {} and { } the answer is [{}, { }] and the spans are offset 1 with length 2, and
    // offset 5 with length 3.
    QByteArray answer = "[";
    std::vector<BackupRows::Span> spans;
    for (const QByteArray& text : texts) {
        if (!spans.empty())
            answer += ", ";
        // The span has to be taken before the text is appended, as the answer's size at this
        // moment is the row's offset. The separator above is already counted, so it stays outside
        // the span.
        spans.push_back(BackupRows::Span{answer.size(), text.size()});
        answer += text;
    }
    answer += "]";
    const QString name = QStringLiteral("as_sent");
    envelope.rowCounts.emplace_back(name, qint64(texts.size()));
    envelope.columns.emplace_back(name, columns);
    // Unlike fromValues, this hands over the bytes with their original spacing, escapes and number
    // spelling, which is what the tests of raw rows need.
    envelope.datasets.emplace_back(name, BackupRows(answer, std::move(spans)));
    return envelope;
}

// The envelope with a dataset of so many rows that its CSV file and backup.json are hashed and
// compressed in several pieces.
WorkspaceBackupEnvelope withManyRows(WorkspaceBackupEnvelope envelope)
{
    std::vector<ordered_json> rows;
    // Multiplying by 7919 modulo 30011 scatters the numbers, so neighbouring names differ: rows 1
    // to 4 get 7919, 15838, 23757 and 1665. The largest product, 39999 * 7919, still fits an int.
    // The amounts are floating point, so row 2 holds 3.0 and not 3.
    for (int i = 0; i < 40000; ++i) {
        rows.push_back({{"id", QStringLiteral("r%1").arg(i).toStdString()},
                        {"name", QStringLiteral("Tenant number %1 of Lake View ₹").arg(i * 7919 % 30011).toStdString()},
                        {"amount", i * 1.5}});
    }
    envelope.rowCounts.emplace_back(QStringLiteral("ledger"), qint64(rows.size()));
    envelope.columns.emplace_back(QStringLiteral("ledger"), QStringList{"id", "name", "amount"});
    envelope.datasets.emplace_back(QStringLiteral("ledger"), BackupRows::fromValues(rows));
    return envelope;
}

// Clears the three lists together, since a count or column list left behind would name a dataset
// that is gone. The result also serves as a bare base to which withDataset adds a single dataset.
WorkspaceBackupEnvelope withoutDatasets(WorkspaceBackupEnvelope envelope)
{
    envelope.datasets.clear();
    envelope.rowCounts.clear();
    envelope.columns.clear();
    return envelope;
}

// The archive's entries by path, in its order.
QList<std::pair<QString, QByteArray>> contentsOf(const QByteArray& archive)
{
    // Pairs of path and bytes can be compared with ==, which lets a test hold two archives equal
    // by what they contain without asking for identical archive bytes.
    QList<std::pair<QString, QByteArray>> contents;
    for (const ZipArchive::Entry& found : entriesOf(archive))
        contents.append({found.path, found.bytes});
    return contents;
}

// Keeps the archive's order, because tests compare the list with an exact sequence and also take
// its first entries by position.
QStringList paths(const QByteArray& archive)
{
    QStringList all;
    for (const ZipArchive::Entry& found : entriesOf(archive))
        all.append(found.path);
    return all;
}

} // namespace

// QTest runs each private slot as a test. A slot whose name ends in _data is not run as one: it
// fills the table for the slot of the same name, which then runs once per row and reads its values
// with QFETCH.
class TestBackupPackage : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tableCsvValues()
    {
        // The first row holds one value of each kind the CSV has to render; the second leaves most
        // keys out, to show that a missing key gives the same empty field as a null.
        const std::vector<ordered_json> rows = {
            ordered_json::parse(R"j({"id": "p1", "n": 12.0, "count": 3, "on": false, "at": null, "text": "=SUM(A1)",
                                    "list": ["a", 1, null], "map": {"k": "v", "b": true}, "note": "a, b"})j"),
            ordered_json::parse(R"j({"id": "p2", "n": 12.5, "on": true})j"),
        };
        // No row has the key "absent", so it shows up in the header and as an empty last field.
        // The second row therefore ends in six commas, for the six columns after "on".
        const QStringList columns = {"id", "n", "count", "on", "at", "text", "list", "map", "note", "absent"};
        // 12.0 loses its point while 12.5 keeps it, the formula text gets a leading apostrophe,
        // and lists and maps are quoted because their rendering contains commas. Records are
        // joined by CRLF with none after the last, which is why a header and two rows without
        // columns give exactly two line breaks below.
        QCOMPARE(QString::fromUtf8(generateBackupTableCsv(columns, rows)),
                 QStringLiteral("id,n,count,on,at,text,list,map,note,absent\r\n"
                                "p1,12.0,3,false,,'=SUM(A1),\"[a, 1, null]\",\"{k: v, b: true}\",\"a, b\",\r\n"
                                "p2,12.5,,true,,,,,,"));
        // No column list: an empty header record, and empty records for the rows.
        QCOMPARE(generateBackupTableCsv({}, rows), QByteArray("\r\n\r\n"));
        // A column name is written as it is, without the apostrophe that a cell starting with =
        // receives. With no rows there is no line break either.
        QCOMPARE(generateBackupTableCsv({"=h"}, {}), QByteArray("=h"));
    }

    void entriesInOrderWithTheirDigests()
    {
        WorkspaceBackupEnvelope envelope = consistentEnvelope();
        // Appended last, yet expected first: names sort by character code, and upper-case Z comes
        // before lower-case p. The dataset gets neither a count nor columns, and the package must
        // still validate.
        envelope.datasets.emplace_back(QStringLiteral("Zeta"), BackupRows());
        const BackupPackage package = buildBackupPackage(envelope, QStringLiteral("Sunrise Rentals"), kBuiltAt);
        // The underscore sorts before the letter s, so payment_allocations precedes payments. The
        // System files and the README follow the data in a fixed order.
        QCOMPARE(paths(package.bytes),
                 QStringList({"Data/Zeta.csv", "Data/payment_allocations.csv", "Data/payments.csv",
                              "Data/properties.csv", "Data/tenancies.csv", "Data/tenants.csv", "Data/units.csv",
                              "System/backup.json", "System/manifest.json", "README.txt"}));
        // The manifest stored is the one returned, and each digest is that of the stored bytes.
        const QByteArray manifestBytes = entry(package.bytes, QStringLiteral("System/manifest.json"));
        QCOMPARE(manifestBytes, backupJsonBytes(package.manifest));
        const ordered_json& digests = package.manifest.at("file_checksums_sha256");
        // Seven CSV files and backup.json. The manifest cannot contain a digest of itself, and the
        // README has none.
        QCOMPARE(digests.size(), std::size_t(8));
        QStringList digestPaths;
        for (const auto& [path, digest] : digests.items()) {
            digestPaths.append(QString::fromStdString(path));
            QCOMPARE(QString::fromStdString(digest.get<std::string>()),
                     sha256Hex(entry(package.bytes, QString::fromStdString(path))));
        }
        // The digests are listed in archive order, so they match the first eight of the ten paths
        // one for one.
        QCOMPARE(digestPaths, paths(package.bytes).mid(0, 8));
        QVERIFY(validateBackupArchive(package.bytes).isValid);
    }

    void manifestText()
    {
        // The slash and colon in the name test both uses of it: the manifest keeps "A/B: C"
        // untouched, while the file name must replace both characters with underscores and leave
        // the space.
        const BackupPackage package = buildBackupPackage(consistentEnvelope(), QStringLiteral("A/B: C"), kBuiltAt);
        QString text = QString::fromUtf8(backupJsonBytes(package.manifest));
        // The digests vary with the CSV writer; everything around them is fixed.
        const qsizetype digests = text.indexOf(QStringLiteral("\"file_checksums_sha256\": {"));
        // indexOf gives -1 when the key is missing, and left(-1) would return the whole text, so
        // this check makes the failure plain before the long comparison.
        QVERIFY(digests > 0);
        // included_datasets is sorted by name, whereas row_counts follows the envelope: properties
        // comes first there and third in the list above it.
        QCOMPARE(text.left(digests), QStringLiteral(R"j({
  "backup_format_version": "1",
  "generator": "Ulmora",
  "generator_app_version": "1.0.0",
  "generated_at": "2025-04-03T09:05:07.250Z",
  "workspace_id": "ws-1",
  "workspace_name": "A/B: C",
  "currency": "INR",
  "money_representation": "integer_minor_units_paise",
  "included_datasets": [
    "payment_allocations",
    "payments",
    "properties",
    "tenancies",
    "tenants",
    "units"
  ],
  "row_counts": {
    "properties": 2,
    "units": 1,
    "tenants": 1,
    "tenancies": 1,
    "payments": 1,
    "payment_allocations": 1
  },
  "checksum_algorithm": "SHA-256",
  )j"));
        // The checksums are the last member, closed by their own brace and the outer one, and no
        // line break follows.
        QVERIFY(text.endsWith(QStringLiteral("\n  }\n}")));
        QCOMPARE(package.suggestedFileName, QStringLiteral("Ulmora_Backup_A_B_ C_20250403_143507.zip"));
    }

    void backupJsonKeepsTheEnvelope()
    {
        const BackupPackage package = buildBackupPackage(consistentEnvelope(), QStringLiteral("Sunrise"), kBuiltAt);
        const QByteArray backup = entry(package.bytes, QStringLiteral("System/backup.json"));
        // Parsing into ordered_json keeps the keys as the file has them, so the loop below checks
        // their order as well as their presence.
        const ordered_json json = ordered_json::parse(backup.constBegin(), backup.constEnd());
        QStringList keys;
        for (const auto& [key, value] : json.items())
            keys.append(QString::fromStdString(key));
        QCOMPARE(keys, QStringList({"schema_version", "generated_at", "generated_by", "workspace_id", "row_counts",
                                    "columns", "datasets"}));
        QCOMPARE(json["generated_at"].get<std::string>(), std::string("2025-04-03T09:05:07.250Z"));
        // Rows as received: the formula text unguarded, 12.0 still written with its point.
        QVERIFY(backup.contains("\"name\": \"=HYPERLINK(1)\""));
        // Searched for in the raw bytes, since the spelling is what counts here: the CSV rendering
        // would drop the .0.
        QVERIFY(backup.contains("\"rent\": 12.0"));
        QVERIFY(!backup.endsWith('\n'));
        // ...while the CSV file guards the text.
        QVERIFY(entry(package.bytes, QStringLiteral("Data/properties.csv")).contains("'=HYPERLINK(1)"));
    }

    void datasetKeyOrderDoesNotMatter()
    {
        const WorkspaceBackupEnvelope envelope = consistentEnvelope();
        WorkspaceBackupEnvelope reversed = envelope;
        // Only the datasets are reversed; counts and columns keep their order. The CSV files can
        // come out equal only if each dataset's columns are found by name and not by position.
        std::reverse(reversed.datasets.begin(), reversed.datasets.end());
        const BackupPackage first = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);
        const BackupPackage second = buildBackupPackage(reversed, QStringLiteral("S"), kBuiltAt);
        QCOMPARE(paths(first.bytes), paths(second.bytes));
        // backup.json is left out on purpose: it keeps the envelope's dataset order, so it differs
        // between the two packages.
        for (const QString& path : paths(first.bytes).filter(QStringLiteral("Data/")))
            QCOMPARE(entry(first.bytes, path), entry(second.bytes, path));
    }

    void readme()
    {
        const BackupPackage package = buildBackupPackage(consistentEnvelope(), QStringLiteral("A/B: C"), kBuiltAt);
        const QString readme = QString::fromUtf8(entry(package.bytes, QStringLiteral("README.txt")));
        QVERIFY(readme.startsWith(QStringLiteral("Ulmora — Full Account Backup\n"
                                                 "====================================\n\n"
                                                 "Workspace: A/B: C\n"
                                                 "Generated: 2025-04-03T09:05:07.250Z\n"
                                                 "Backup format version: 1\n\n"
                                                 "WHAT THIS IS\n")));
        // The total is the sum of the six counts: two properties and one row in each of the other
        // five datasets.
        QVERIFY(readme.contains(QStringLiteral("\n7 rows across 6 datasets.\n")));
        QVERIFY(readme.endsWith(QStringLiteral("\nspreadsheet program.\n")));
        // Pins the length of the parts of the text that no other check compares. Adding or
        // removing a line in the README means changing this number.
        QCOMPARE(readme.count(QLatin1Char('\n')), 53);
        // The README uses bare line feeds, unlike the CSV files, whose records are separated by
        // CRLF.
        QVERIFY(!readme.contains(QLatin1Char('\r')));
        // It claims only what the program does: the checksums find accidental corruption, not
        // tampering, and a statement PDF is downloaded when a move-out is settled.
        QVERIFY(readme.contains(
            QStringLiteral("                 including a SHA-256 checksum of every file under Data/\n"
                           "                 and of backup.json, so that accidental corruption can\n"
                           "                 be detected later. The checksums are kept in this same\n"
                           "                 archive, so they cannot prove that nothing was altered.\n")));
        QVERIFY(readme.contains(QStringLiteral("  Data/tenancy_settlement_charges.csv. A statement PDF is offered for\n"
                                               "  download in the app right after a move-out is settled.\n")));
        QVERIFY(!readme.contains(QStringLiteral("tampering")));
        QVERIFY(!readme.contains(QStringLiteral("Reports & Export")));
    }

    // The server's time keeps its microseconds in every file, in UTC with a closing Z; without any
    // it has milliseconds only.
    void generationTimeToTheMicrosecond_data()
    {
        QTest::addColumn<int>("microseconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("microseconds") << 123 << QStringLiteral("2025-04-03T09:05:07.250123Z");
        // A single microsecond shows the zero padding: .250 followed by 001, not by 1.
        QTest::newRow("one microsecond") << 1 << QStringLiteral("2025-04-03T09:05:07.250001Z");
        QTest::newRow("none") << 0 << QStringLiteral("2025-04-03T09:05:07.250Z");
    }
    void generationTimeToTheMicrosecond()
    {
        QFETCH(int, microseconds);
        QFETCH(QString, text);
        // The envelope's time is moved to an offset of 19800 seconds, or 5:30 hours, so it reads
        // 14:35:07.250 there. Written without conversion it would no longer match the expected
        // 09:05:07.
        WorkspaceBackupEnvelope envelope = consistentEnvelope();
        // A local time is written as the same moment in UTC.
        envelope.generatedAt = envelope.generatedAt.toOffsetFromUtc(5 * 3600 + 1800);
        envelope.generatedAtMicroseconds = microseconds;
        const BackupPackage package = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);
        const QByteArray backup = entry(package.bytes, QStringLiteral("System/backup.json"));
        QCOMPARE(QString::fromStdString(
                     ordered_json::parse(backup.constBegin(), backup.constEnd())["generated_at"].get<std::string>()),
                 text);
        QCOMPARE(QString::fromStdString(package.manifest.at("generated_at").get<std::string>()), text);
        QVERIFY(QString::fromUtf8(entry(package.bytes, QStringLiteral("README.txt")))
                    .contains(QStringLiteral("\nGenerated: ") + text + QLatin1Char('\n')));
        // And the package still validates, reading the same moment back.
        const BackupValidationResult result = validateBackupArchive(package.bytes);
        QVERIFY(result.isValid);
        // The comparison holds with 123 microseconds too, because the moment read back is compared
        // at the millisecond precision of QDateTime.
        QCOMPARE(result.summary->generatedAt.toUTC(), consistentEnvelope().generatedAt);
    }

    // backup.json is written a row at a time; it is the very text of the whole envelope written as one
    // JSON value.
    void backupJsonIsTheWholeEnvelopesText_data()
    {
        QTest::addColumn<WorkspaceBackupEnvelope>("envelope");
        const WorkspaceBackupEnvelope consistent = consistentEnvelope();
        QTest::newRow("consistent") << consistent;
        QTest::newRow("no datasets") << withoutDatasets(consistent);
        QTest::newRow("only an empty dataset")
            << withDataset(withoutDatasets(consistent), QStringLiteral("empty"), "[]");
        // The inner call adds the empty dataset and the outer one puts another after it, so the
        // separators on both sides of an empty list are checked.
        QTest::newRow("an empty dataset between others") << withDataset(
            withDataset(consistent, QStringLiteral("empty"), "[]"), QStringLiteral("last"), R"j([{"id": "l1"}])j");
        QTest::newRow("many rows") << withManyRows(consistent);
        // The dataset's name contains a quote and a non-ASCII character, so the key itself has to
        // be escaped in backup.json, not just the values.
        QTest::newRow("awkward values") << withDataset(consistent, QStringLiteral("odd \"name\" ✓"), kAwkwardRows,
                                                       {"text", "n"});
    }
    void backupJsonIsTheWholeEnvelopesText()
    {
        QFETCH(WorkspaceBackupEnvelope, envelope);
        // The expected text is built in one go from parsed rows, independently of the writer's
        // row-by-row route, so a misplaced comma, indent or closing bracket in the writer shows as
        // a difference.
        const QByteArray expected = wholeEnvelopeJson(envelope);
        const BackupPackage package = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);
        QCOMPARE(entry(package.bytes, QStringLiteral("System/backup.json")), expected);
        QVERIFY(validateBackupArchive(package.bytes).isValid);
    }

    // Rows are written from their text as the back end spaced it, or through their parsed value: the
    // dataset's CSV file and backup.json are what the parsed rows give, whichever way each row went.
    void rowsAsSentGiveWhatTheirValuesGive_data()
    {
        QTest::addColumn<QList<QByteArray>>("texts");
        QTest::addColumn<bool>("flat"); // whether every row is written from its text
        // Has a space on both sides of each colon, so copying the text unchanged into backup.json
        // would not give the expected layout. It returns below as the ordinary row among unusual
        // ones.
        const QByteArray spaced =
            R"j({"id" : "t1", "name" : "Asha Rao", "amount" : 1500000, "late" : -25, "paid" : true, "note" : null})j";
        QTest::newRow("spaced as json_build_object") << QList<QByteArray>{spaced} << true;
        QTest::newRow("compact as row_to_json")
            << QList<QByteArray>{R"j({"id":"t2","name":"Vikram","amount":0,"late":7,"paid":false,"note":"x"})j"}
            << true;
        // Covers the four white space characters JSON allows, inside the row as well as before and
        // after it within its span.
        QTest::newRow("white space around")
            << QList<QByteArray>{" \n{ \"id\"\t:\r\n\"t3\" ,\"amount\":12 } \n"} << true;
        QTest::newRow("empty object") << QList<QByteArray>{"{}", "{ }"} << true;
        // The key "extra" is not among the columns, so it must stay in backup.json but leave no
        // trace in the CSV file. Keys in another order must still land under their own columns.
        QTest::newRow("keys in other orders and missing")
            << QList<QByteArray>{spaced, R"j({"note": "n", "id": "t4"})j", R"j({"extra": 1, "amount": 2})j", spaced}
            << true;
        // Texts starting with =, +, - or @, texts with spaces at their ends, and texts with
        // commas, alone and combined. The CSV rules for them have to act on raw text just as they
        // do on parsed values.
        QTest::newRow("the formula guard and quoting")
            << QList<QByteArray>{R"j({"id": "=SUM(A1)", "name": "+91 98", "note": "-", "amount": 1})j",
                                 R"j({"id": "@x", "name": " lead", "note": "trail ", "amount": 2})j",
                                 R"j({"id": "a, b", "name": "", "note": "'quoted'", "amount": 3})j",
                                 R"j({"id": "= spaced end ", "name": "=a,b", "note": " ", "amount": 4})j"}
            << true;
        // Characters of two, three and four UTF-8 bytes, and the byte 0x7f, which JSON allows
        // unescaped although it is a control character in ASCII.
        QTest::newRow("UTF-8 texts")
            << QList<QByteArray>{"{\"id\": \"₹ 1,500 — Śrī ✓ 𝄞 \u00e9\", \"name\": \"\xc3\xa9\x7f\"}"} << true;
        // Texts of 7, 8 and 9 characters beside much longer ones catch a scan that takes several
        // bytes at a time and misjudges where a text ends.
        QTest::newRow("long texts")
            << QList<QByteArray>{R"j({"id": "0b5a1c9e-7d3f-4a2b-9c8d-1e2f3a4b5c6d", "name": "abcdefgh"})j",
                                 "{\"id\": \"abcdefghi\", \"name\": \"Lake View, Flat 12 — आशा राव of Pune\"}",
                                 "{\"id\": \"abcdefghijklmnopq₹\", \"name\": \"abcdefg\", \"note\": \" padded text \"}"}
            << true;
        // Eighteen nines fit a signed 64-bit integer whatever the digits are, while a number of
        // nineteen digits may overflow it.
        QTest::newRow("the widest whole numbers")
            << QList<QByteArray>{R"j({"amount": 999999999999999999, "late": -999999999999999999})j"} << true;
        // Copying such texts could differ from writing their parsed value: 12.50 becomes 12.5, 1e3
        // becomes 1000.0, -0 becomes 0, and 18446744073709551616, one beyond the unsigned 64-bit
        // range, becomes a floating-point number.
        QTest::newRow("numbers a parser reads otherwise") << QList<QByteArray>{R"j({"amount": 9223372036854775807})j",
                                                                               R"j({"amount": 18446744073709551616})j",
                                                                               R"j({"amount": -0})j",
                                                                               R"j({"amount": 12.50})j",
                                                                               R"j({"amount": 1.0})j",
                                                                               R"j({"amount": 1e3})j",
                                                                               R"j({"amount": 1E-2})j",
                                                                               R"j({"amount": 0.0})j"}
                                                          << false;
        // Parsing changes these texts: \/ turns into a plain slash, and the last row's key decodes
        // to "idA", which is not the column "id", so that cell has to stay empty.
        QTest::newRow("escapes") << QList<QByteArray>{"{\"name\": \"line\\nbreak\"}", "{\"name\": \"\\\"q\\\"\"}",
                                                      "{\"name\": \"a\\/b\"}", "{\"name\": \"\\u20b9 \\u0001\"}",
                                                      "{\"id\\u0041\": \"k\"}"}
                                 << false;
        QTest::newRow("an escape deep in a long text")
            << QList<QByteArray>{"{\"name\": \"abcdefghijklmnop\\\"quoted\\\" and more\"}"} << false;
        QTest::newRow("nested values") << QList<QByteArray>{R"j({"id": "n1", "tags": ["a", 1]})j",
                                                            R"j({"id": "n2", "map": {"k": {}}})j",
                                                            R"j({"id": "n3", "list": []})j"}
                                       << false;
        // A parsed object holds a key once, so copying the text would leave a second "id" in
        // backup.json that the parsed row does not have.
        QTest::newRow("a key named twice")
            << QList<QByteArray>{spaced, R"j({"id": "d1", "amount": 1, "id": "d2"})j", spaced} << false;
        // Valid JSON, but not an object. It must go through its parsed value without failing the
        // package.
        QTest::newRow("a list for a row") << QList<QByteArray>{R"j(["t1", 1])j"} << false;
        // One fractional amount sends a row through the parser while its neighbours are copied, so
        // switching between the two routes inside one dataset is checked.
        QTest::newRow("flat rows among others")
            << QList<QByteArray>{spaced, R"j({"id": "x", "amount": 1.5})j", spaced,
                                 R"j({"id" : "t1", "name" : "Asha Rao", "amount" : 1500000})j"}
            << false;
    }
    void rowsAsSentGiveWhatTheirValuesGive()
    {
        QFETCH(QList<QByteArray>, texts);
        QFETCH(bool, flat);
        const QStringList columns = {"id", "name", "amount", "late", "paid", "note", "absent"};
        const WorkspaceBackupEnvelope envelope = withRowTexts(consistentEnvelope(), texts, columns);
        // withRowTexts appends its dataset last, so back() is the one under test. The reference
        // stays valid because the envelope is const and lives to the end of the test.
        const BackupRows& rows = envelope.datasets.back().second;

        // A flat row's members read as the parsed row's, of the same type.
        BackupFlatRowReader reader;
        bool allFlat = true;
        const std::vector<ordered_json> parsed = rowsOf(rows);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            // A null result means the row is not flat and has to be parsed. The inner loop tests
            // the pointer in its condition, so it is skipped for such a row.
            const BackupFlatRow* row = reader.read(rows.text(r));
            allFlat = allFlat && row;
            for (std::size_t m = 0; row && m < row->members.size(); ++m) {
                const BackupFlatRow::Member& member = row->members[m];
                // at() throws when the flat reader reports a key the parsed row lacks, so a
                // wrongly cut key fails here instead of comparing with an inserted null.
                const ordered_json& expected = parsed[r].at(member.key.toByteArray().toStdString());
                const ordered_json value = BackupFlatRow::valueOf(member);
                QVERIFY(value == expected);
                // nlohmann's == holds 1 and 1.0 equal, though they are written differently.
                // Comparing the types catches a number read as the wrong kind.
                QCOMPARE(int(value.type()), int(expected.type()));
            }
        }
        // Without this check the file comparisons below could still pass if the reader turned down
        // every row and all of them were parsed.
        QCOMPARE(allFlat, flat);

        const BackupPackage package = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);
        QCOMPARE(entry(package.bytes, QStringLiteral("System/backup.json")), wholeEnvelopeJson(envelope));
        QCOMPARE(entry(package.bytes, QStringLiteral("Data/as_sent.csv")),
                 generateBackupTableCsv(columns, rowsOf(rows)));
        QVERIFY(validateBackupArchive(package.bytes).isValid);
    }

    // A row that is not JSON fails the package, however close it comes to a flat row.
    void aRowThatIsNotJsonFailsThePackage_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("a bare word") << QByteArray(R"({"id": "p3", "name": Lake})");
        // The text runs on to the quote that opens "amount", which leaves that word bare where a
        // comma or brace is due.
        QTest::newRow("a missing quote") << QByteArray("{\"id\": \"p3, \"amount\": 1}");
        QTest::newRow("a trailing comma") << QByteArray(R"({"id": "p3",})");
        QTest::newRow("more after the row") << QByteArray(R"({"id": "p3"} x)");
        QTest::newRow("a leading zero") << QByteArray(R"({"amount": 012})");
        // The literal is not raw, so the row holds a real tab. JSON demands that characters below
        // 0x20 be escaped inside a text.
        QTest::newRow("a control character") << QByteArray("{\"name\": \"a\tb\"}");
        // 0x1f is the last code that must be escaped, and it sits past the sixteenth character,
        // where a check of the opening bytes alone would miss it.
        QTest::newRow("a control character deep in a long text")
            << QByteArray("{\"name\": \"abcdefghijklmnopq\x1fr\"}");
        QTest::newRow("a lone continuation deep in a long text")
            << QByteArray("{\"name\": \"abcdefghijklm\x80nopqrstu\"}");
        // Two bytes spelling a slash, which has a one-byte form; UTF-8 permits only the shortest.
        QTest::newRow("an overlong form") << QByteArray("{\"name\": \"\xc0\xaf\"}");
        QTest::newRow("a surrogate") << QByteArray("{\"name\": \"\xed\xa0\x80\"}");
        // The first two of the three bytes of ₹, with the closing quote where the third should be.
        QTest::newRow("a cut character") << QByteArray("{\"name\": \"\xe2\x82\"}");
        QTest::newRow("a lone continuation") << QByteArray("{\"name\": \"\x80\"}");
        // These four bytes would encode U+110000, the first value past the end of Unicode.
        QTest::newRow("beyond U+10FFFF") << QByteArray("{\"name\": \"\xf4\x90\x80\x80\"}");
        QTest::newRow("an open text") << QByteArray("{\"name\": \"p3");
    }
    void aRowThatIsNotJsonFailsThePackage()
    {
        QFETCH(QByteArray, text);
        WorkspaceBackupEnvelope envelope = consistentEnvelope();
        // The buffer is the row alone, with one span over all of it, so the fault can only come
        // from the row and not from a list around it.
        envelope.datasets[0].second = BackupRows(text, {BackupRows::Span{0, text.size()}});
        // nlohmann's own parse error derives from std::exception and not from std::runtime_error,
        // so letting it escape unconverted would fail this check.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt));
    }

    // However few rows each step writes, the files are the same, and the count goes up to every row.
    void writingInStepsGivesTheSameFiles_data()
    {
        QTest::addColumn<qint64>("rowsPerStep");
        QTest::newRow("one") << qint64(1);
        QTest::newRow("two") << qint64(2);
        QTest::newRow("more than any dataset") << qint64(1000);
    }
    void writingInStepsGivesTheSameFiles()
    {
        QFETCH(qint64, rowsPerStep);
        // The empty dataset adds a file but no row, so the total stays at 7 while the steps still
        // have to get past a dataset with nothing to write.
        const WorkspaceBackupEnvelope envelope = withDataset(consistentEnvelope(), QStringLiteral("empty"), "[]");
        const BackupPackage whole = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);

        BackupPackageWriter writer(envelope, QStringLiteral("S"), kBuiltAt);
        QCOMPARE(writer.rowCount(), qint64(7));
        qint64 written = 0;
        int steps = 0;
        // Rows are written until writeRows returns false, and finish is called only after that.
        // The call that returns false is not counted in steps.
        while (writer.writeRows(rowsPerStep)) {
            ++steps;
            // Each counted step must move the count forward, unless all rows are already written;
            // such a step is accepted as having other work left.
            QVERIFY(writer.rowsWritten() > written || writer.rowsWritten() == writer.rowCount());
            QVERIFY(writer.rowsWritten() - written <= rowsPerStep);
            written = writer.rowsWritten();
        }
        QCOMPARE(writer.rowsWritten(), qint64(7));
        // The lower bound shows that the limit really splits the work: at least 6 steps for one
        // row at a time and 2 for two. With 1000 it is -1 and asks for nothing.
        QVERIFY(steps >= int(7 / rowsPerStep) - 1);
        const BackupPackage stepped = writer.finish();
        // Compares paths and contents, not the archives' raw bytes, so equal files are enough even
        // if they were packed differently.
        QVERIFY(contentsOf(stepped.bytes) == contentsOf(whole.bytes));
        QVERIFY(stepped.manifest == whole.manifest);
        QCOMPARE(stepped.suggestedFileName, whole.suggestedFileName);
    }

    // The CSV file of a dataset written in pieces is the file written at once.
    void aLargeCsvFileIsTheWholeFile()
    {
        const WorkspaceBackupEnvelope envelope = withManyRows(consistentEnvelope());
        const auto& [name, rows] = envelope.datasets.back();
        const QByteArray csv = generateBackupTableCsv(envelope.columns.back().second, rowsOf(rows));
        // Guards the test itself: the file must exceed 1572864 bytes. If the rows were made fewer
        // or shorter, the comparison would no longer cover a file written in pieces.
        QVERIFY(csv.size() > 3 * 512 * 1024); // more than one piece
        const BackupPackage package = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);
        QCOMPARE(entry(package.bytes, QStringLiteral("Data/ledger.csv")), csv);
        // The digest is also built up over the pieces, so it is compared with one computed over
        // the whole text at once.
        QCOMPARE(QString::fromStdString(
                     package.manifest.at("file_checksums_sha256").at("Data/ledger.csv").get<std::string>()),
                 sha256Hex(csv));
    }

    void anEnvelopeWithoutDatasets()
    {
        WorkspaceBackupEnvelope envelope = consistentEnvelope();
        envelope.datasets.clear();
        envelope.rowCounts.clear();
        envelope.columns.clear();
        const BackupPackage package = buildBackupPackage(envelope, QStringLiteral("S"), kBuiltAt);
        QCOMPARE(paths(package.bytes), QStringList({"System/backup.json", "System/manifest.json", "README.txt"}));
        // The manifest must hold an empty list here, not null, and likewise an empty object for
        // the counts.
        QVERIFY(package.manifest.at("included_datasets") == ordered_json::array());
        // With no CSV files, the one digest left is that of backup.json.
        QCOMPARE(package.manifest.at("file_checksums_sha256").size(), std::size_t(1));
        QVERIFY(backupJsonBytes(package.manifest).contains("\"row_counts\": {},"));
    }
};

// Supplies a main function that runs the slots without a GUI application. The .moc include after
// it is needed because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_GUILESS_MAIN(TestBackupPackage)
#include "test_backup_package.moc"
