#include "features/backup/domain/backup_validator.h"

#include "features/backup/domain/backup_checks.h"
#include "features/backup/domain/backup_flat_row.h"
#include "features/backup/domain/backup_json.h"
#include "platform/documents/zip_archive.h"
#include "platform/supabase/json_outline.h"

#include <QHash>

#include <set>

namespace {

using nlohmann::ordered_json;
using Kind = JsonOutlineReader::Kind;

constexpr const char* kManifestPath = "System/manifest.json";
constexpr const char* kBackupPath = "System/backup.json";
// A step reads about this much of the archive's files back.
constexpr qint64 kBytesPerStep = qint64(8) * 1024 * 1024;

// The datasets whose rows the reference checks read, and the members they read of them.
const std::set<std::string> kReferredDatasets = {"properties", "units",    "tenants",
                                                 "tenancies",  "payments", "payment_allocations"};
const char* const kReadMembers[] = {"id", "property_id", "unit_id", "tenant_id", "tenancy_id", "payment_id"};

BackupValidationResult invalid(const QString& message)
{
    return BackupValidationResult{false, {message}, std::nullopt};
}

// A row as the checks need it: of an object, the members they read; anything else as it is.
ordered_json checkedPart(ordered_json row)
{
    if (!row.is_object())
        return row;
    ordered_json kept = ordered_json::object();
    kept.get_ref<ordered_json::object_t&>().reserve(3); // an id and two references at most
    for (const char* name : kReadMembers) {
        const auto found = row.find(name);
        if (found != row.end())
            kept[name] = std::move(*found);
    }
    return kept;
}

ordered_json checkedPart(const BackupFlatRow& row)
{
    ordered_json kept = ordered_json::object();
    kept.get_ref<ordered_json::object_t&>().reserve(3);
    for (const char* name : kReadMembers) {
        for (const BackupFlatRow::Member& member : row.members) {
            if (member.key == name) {
                kept[name] = BackupFlatRow::valueOf(member);
                break;
            }
        }
    }
    return kept;
}

// Members gathered for an object: a key given twice keeps its first place and takes its last value,
// as the general parser has it.
using Members = std::vector<std::pair<std::string, ordered_json>>;

void put(Members& members, const std::string& key, ordered_json value)
{
    for (auto& [name, kept] : members) {
        if (name == key) {
            kept = std::move(value);
            return;
        }
    }
    members.emplace_back(key, std::move(value));
}

// The object of `members`, made with room for all of them: an object grown member by member copies
// its members each time it grows (its keys are const), rows and all.
ordered_json objectOf(Members members)
{
    ordered_json object = ordered_json::object();
    auto& map = object.get_ref<ordered_json::object_t&>();
    map.reserve(members.size());
    for (auto& [key, value] : members)
        map.emplace_back(std::move(key), std::move(value));
    return object;
}

// backup.json taken apart as it is read: its members (depth 1) are read as they come, but for an
// object under "datasets", whose members (depth 2) are, but for lists, whose rows (depth 3) are
// read one by one and kept only as the checks need them. What it builds reads, for the checks, as
// the whole file would: the same members in the same places, the same number of rows.
class BackupJsonParts : public JsonOutlineReader::Handler {
public:
    // The file as the checks read it; once it has been read.
    ordered_json backup() { return objectOf(std::move(m_members)); }

    bool begin(int depth, const std::string* key, Kind kind, bool& open) override
    {
        if (depth == 0) {
            open = kind == Kind::object;
            return open; // anything else is not a backup: read no further
        }
        if (depth == 1 && kind == Kind::object && *key == "datasets") {
            m_datasets.clear();
            open = true;
        } else if (depth == 2 && kind == Kind::list) {
            m_rows = ordered_json::array();
            m_referred = kReferredDatasets.count(*key) > 0;
            open = true;
        }
        return true;
    }

    bool part(int depth, const std::string* key, QByteArrayView text, qint64) override
    {
        if (depth == 3) {
            // Nearly every row is flat: read as such, it is known to be JSON without being parsed.
            if (const BackupFlatRow* flat = m_flatRows.read(text)) {
                m_rows.push_back(m_referred ? checkedPart(*flat) : ordered_json());
                return true;
            }
        }
        std::optional<ordered_json> value = readBackupJson(text, kMaxBackupJsonDepth - depth);
        if (!value || depth == 0)
            return false;
        if (depth == 1)
            put(m_members, *key, std::move(*value));
        else if (depth == 2)
            put(m_datasets, *key, std::move(*value));
        else
            m_rows.push_back(m_referred ? checkedPart(std::move(*value)) : ordered_json()); // counted only
        return true;
    }

    bool end(int depth, const std::string* key) override
    {
        if (depth == 2)
            put(m_datasets, *key, std::move(m_rows));
        else if (depth == 1)
            put(m_members, *key, objectOf(std::move(m_datasets)));
        return true;
    }

private:
    Members m_members;   // of the file
    Members m_datasets;  // of the datasets object being read
    ordered_json m_rows; // of the dataset being read
    bool m_referred = false;
    BackupFlatRowReader m_flatRows;
};

} // namespace

struct BackupArchiveCheck::State {
    QByteArray bytes;
    bool done = false;
    std::optional<ZipArchive::Reader> reader;
    qsizetype file = -1; // the file being read back
    std::unique_ptr<Sha256> digest;
    QHash<QString, QString> digests; // of every file, by path
    QByteArray manifestText;
    BackupJsonParts backupParts;
    JsonOutlineReader backupReader{backupParts};
    bool backupRead = false; // backup.json was read whole as JSON
    BackupValidationResult result;
};

BackupArchiveCheck::BackupArchiveCheck(QByteArray bytes)
    : m_state(std::make_unique<State>())
{
    m_state->bytes = std::move(bytes);
}

BackupArchiveCheck::~BackupArchiveCheck() = default;

const BackupValidationResult& BackupArchiveCheck::result() const
{
    return m_state->result;
}

void BackupArchiveCheck::finish(BackupValidationResult result)
{
    m_state->result = std::move(result);
    m_state->done = true;
    m_state->reader.reset();
    m_state->bytes = QByteArray();
}

bool BackupArchiveCheck::step()
{
    if (!m_state->done)
        readFiles();
    return !m_state->done;
}

void BackupArchiveCheck::readFiles()
{
    State& state = *m_state;
    if (!state.reader) {
        state.reader = ZipArchive::Reader::open(state.bytes);
        if (!state.reader)
            return finish(invalid(QStringLiteral("This file is not a valid ZIP archive, or it is corrupted.")));
    }
    ZipArchive::Reader& reader = *state.reader;
    qint64 budget = kBytesPerStep;
    while (budget > 0) {
        if (!state.digest) {
            if (++state.file >= reader.paths().size())
                return judge();
            reader.openEntry(state.file);
            state.digest = std::make_unique<Sha256>();
        }
        const QString& path = reader.paths()[state.file];
        const bool manifest = path == QLatin1String(kManifestPath);
        const bool backup = path == QLatin1String(kBackupPath);
        if (manifest && state.manifestText.isEmpty())
            state.manifestText.reserve(reader.statedSize(state.file));
        for (QByteArrayView piece = reader.readPiece(); !piece.isEmpty(); piece = reader.readPiece()) {
            state.digest->addData(piece);
            if (manifest)
                state.manifestText.append(piece);
            else if (backup)
                state.backupReader.feed(piece); // once it is known not to be JSON, it reads no more
            budget -= piece.size();
            if (budget <= 0)
                return;
        }
        if (backup)
            state.backupRead = state.backupReader.finish();
        state.digests.insert(path, state.digest->hex());
        state.digest.reset();
    }
}

void BackupArchiveCheck::judge()
{
    State& state = *m_state;
    QStringList missing;
    for (const char* path : {kManifestPath, kBackupPath}) {
        if (!state.digests.contains(QString::fromLatin1(path)))
            missing.append(QString::fromLatin1(path));
    }
    if (!missing.isEmpty()) {
        return finish(invalid(QStringLiteral("This does not look like an Ulmora backup — missing required file(s): ") +
                              missing.join(QStringLiteral(", ")) + QLatin1Char('.')));
    }
    const std::optional<ordered_json> manifest = readBackupJson(state.manifestText, kMaxBackupJsonDepth);
    if (!manifest || !manifest->is_object() || !state.backupRead) {
        return finish(invalid(QStringLiteral("manifest.json or backup.json could not be read as valid JSON — the "
                                             "archive may be corrupted.")));
    }
    finish(checkBackupFiles(*manifest, state.backupParts.backup(), state.digests));
}

BackupValidationResult validateBackupArchive(const QByteArray& bytes)
{
    BackupArchiveCheck check(bytes);
    while (check.step()) {
    }
    return check.result();
}
