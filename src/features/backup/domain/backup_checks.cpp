#include "features/backup/domain/backup_checks.h"

#include "platform/clock/clock.h"
#include "platform/supabase/quick_json_reader.h"

#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using nlohmann::ordered_json;

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The value under `key`, or nullptr when the key is absent or null.
const ordered_json* member(const ordered_json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return nullptr;
    return &*found;
}

std::optional<QString> optionalText(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        throw BackupFormatError(std::string("\"") + key + "\" is not text");
    return QString::fromStdString(value->get_ref<const std::string&>());
}

// The object under `key`; none when absent.
const ordered_json* optionalObject(const ordered_json& object, const char* key)
{
    const ordered_json* value = member(object, key);
    if (value && !value->is_object())
        throw BackupFormatError(std::string("\"") + key + "\" is not an object");
    return value;
}

// A row count: any JSON number, its integer part kept.
qint64 countOf(const ordered_json& value)
{
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_unsigned()) {
        if (value.get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            throw BackupFormatError("a row count is out of range");
        return qint64(value.get<quint64>());
    }
    if (value.is_number_float()) {
        const double number = std::trunc(value.get<double>());
        if (!std::isfinite(number) || std::fabs(number) > 9.0e18)
            throw BackupFormatError("a row count is out of range");
        return qint64(number);
    }
    throw BackupFormatError("a row count is not a number");
}

// The rows of a dataset: none when absent; a value that is not a list of objects is an error.
const ordered_json* datasetRows(const ordered_json& datasets, const char* name)
{
    const ordered_json* rows = member(datasets, name);
    if (!rows)
        return nullptr;
    if (!rows->is_array())
        throw BackupFormatError(std::string("dataset \"") + name + "\" is not a list");
    for (const ordered_json& row : *rows) {
        if (!row.is_object())
            throw BackupFormatError(std::string("a row of \"") + name + "\" is not an object");
    }
    return rows;
}

QSet<QString> idsOf(const ordered_json& datasets, const char* name)
{
    QSet<QString> ids;
    if (const ordered_json* rows = datasetRows(datasets, name)) {
        for (const ordered_json& row : *rows) {
            const auto id = row.find("id");
            if (id == row.end() || !id->is_string())
                throw BackupFormatError(std::string("a row of \"") + name + "\" has no text id");
            ids.insert(QString::fromStdString(id->get_ref<const std::string&>()));
        }
    }
    return ids;
}

// True when every row's reference (where it has one) names an id of `ids`.
bool referencesResolve(const ordered_json& datasets, const char* name, const char* column, const QSet<QString>& ids)
{
    const ordered_json* rows = datasetRows(datasets, name);
    if (!rows)
        return true;
    for (const ordered_json& row : *rows) {
        const ordered_json* reference = member(row, column);
        if (!reference)
            continue;
        if (!reference->is_string())
            throw BackupFormatError(std::string("\"") + name + "." + column + "\" is not text");
        if (!ids.contains(QString::fromStdString(reference->get_ref<const std::string&>())))
            return false;
    }
    return true;
}

QStringList checkBasicRelationships(const ordered_json& datasets)
{
    const QSet<QString> properties = idsOf(datasets, "properties");
    const QSet<QString> units = idsOf(datasets, "units");
    const QSet<QString> tenants = idsOf(datasets, "tenants");
    const QSet<QString> tenancies = idsOf(datasets, "tenancies");
    const QSet<QString> payments = idsOf(datasets, "payments");
    struct Check {
        const char* dataset;
        const char* column;
        const QSet<QString>& ids;
        const char* message;
    };
    const Check checks[] = {
        {"units", "property_id", properties,
         "Relational check failed: a unit references a property that is not present in this backup."},
        {"tenancies", "unit_id", units,
         "Relational check failed: a tenancy references a unit that is not present in this backup."},
        {"tenancies", "tenant_id", tenants,
         "Relational check failed: a tenancy references a tenant that is not present in this backup."},
        {"payments", "tenancy_id", tenancies,
         "Relational check failed: a payment references a tenancy that is not present in this backup."},
        {"payment_allocations", "payment_id", payments,
         "Relational check failed: a payment allocation references a payment that is not present in this backup."},
    };
    QStringList messages;
    for (const Check& check : checks) {
        if (!referencesResolve(datasets, check.dataset, check.column, check.ids))
            messages.append(QString::fromUtf8(check.message));
    }
    return messages;
}

// How deep the values of `value` go: 0 for a number, a text or an empty list or object, one more
// than its deepest member or element for any other.
int valueDepth(const ordered_json& value)
{
    if (!value.is_structured() || value.empty())
        return 0;
    int deepest = 0;
    if (value.is_object()) {
        for (const auto& [key, member] : value.items())
            deepest = std::max(deepest, valueDepth(member));
    } else {
        for (const ordered_json& element : value)
            deepest = std::max(deepest, valueDepth(element));
    }
    return deepest + 1;
}

} // namespace

std::optional<ordered_json> readBackupJson(QByteArrayView text, int maxDepth)
{
    // The quick reader takes what it is sure of (nesting up to 512 levels); the rest goes to the
    // general parser, which stops as soon as the nesting is too deep.
    if (std::optional<ordered_json> value = readJsonQuickly(text.begin(), text.end())) {
        if (valueDepth(*value) > maxDepth)
            return std::nullopt;
        return value;
    }
    const ordered_json::parser_callback_t depthGuard = [maxDepth](int depth, ordered_json::parse_event_t,
                                                                  ordered_json&) {
        if (depth > maxDepth)
            throw BackupFormatError("nested too deeply");
        return true;
    };
    try {
        return ordered_json::parse(text.begin(), text.end(), depthGuard);
    } catch (const ordered_json::exception&) {
        return std::nullopt;
    } catch (const BackupFormatError&) {
        return std::nullopt;
    }
}

BackupValidationResult checkBackupFiles(const ordered_json& manifest, const ordered_json& backup,
                                        const QHash<QString, QString>& digests)
{
    QStringList errors;
    const std::optional<QString> version = optionalText(manifest, "backup_format_version");
    if (version != QStringLiteral("1")) {
        errors.append(QStringLiteral("Unsupported backup format version ") +
                      quoted(version.value_or(QStringLiteral("missing"))) +
                      QStringLiteral(" (this app supports \"1\"). This backup may have been created by a newer or "
                                     "older version of Ulmora."));
    }

    const std::optional<QString> manifestWorkspace = optionalText(manifest, "workspace_id");
    const std::optional<QString> backupWorkspace = optionalText(backup, "workspace_id");
    if (!manifestWorkspace || !backupWorkspace || *manifestWorkspace != *backupWorkspace) {
        errors.append(QStringLiteral("Workspace identity mismatch between manifest.json and backup.json — this "
                                     "archive may have been tampered with or assembled incorrectly."));
    }

    if (const ordered_json* checksums = optionalObject(manifest, "file_checksums_sha256")) {
        for (const auto& [key, recorded] : checksums->items()) {
            const QString path = QString::fromStdString(key);
            if (!recorded.is_string())
                throw BackupFormatError("a recorded checksum is not text");
            const auto file = digests.constFind(path);
            if (file == digests.constEnd()) {
                errors.append(QStringLiteral("Manifest references a file that is missing: ") + path + QLatin1Char('.'));
            } else if (*file != QString::fromStdString(recorded.get_ref<const std::string&>())) {
                errors.append(QStringLiteral("Checksum mismatch for ") + path +
                              QStringLiteral(" — this file may be corrupted or has been changed since the backup "
                                             "was created."));
            }
        }
    }

    static const ordered_json kNoDatasets = ordered_json::object();
    const ordered_json* datasetsValue = optionalObject(backup, "datasets");
    const ordered_json& datasets = datasetsValue ? *datasetsValue : kNoDatasets;
    std::vector<std::pair<QString, qint64>> rowCounts;
    if (const ordered_json* counts = optionalObject(manifest, "row_counts")) {
        for (const auto& [key, value] : counts->items()) {
            const QString name = QString::fromStdString(key);
            const qint64 count = countOf(value);
            rowCounts.emplace_back(name, count);
            const ordered_json* rows = member(datasets, key.c_str());
            if (!rows || !rows->is_array()) {
                if (rows)
                    throw BackupFormatError("a dataset is not a list");
                errors.append(QStringLiteral("Dataset ") + quoted(name) +
                              QStringLiteral(" listed in the manifest is missing from backup.json."));
                continue;
            }
            const qint64 present = qint64(rows->size());
            if (count != present) {
                // One arg call: a name holding "%2" is inserted as it stands.
                errors.append(QStringLiteral("Row count mismatch for %1: manifest says %2, archive contains %3.")
                                  .arg(quoted(name), QString::number(count), QString::number(present)));
            }
            if (!digests.contains(QStringLiteral("Data/") + name + QStringLiteral(".csv")))
                errors.append(QStringLiteral("Missing human-readable CSV for dataset ") + quoted(name) +
                              QLatin1Char('.'));
        }
    }

    errors.append(checkBasicRelationships(datasets));
    if (!errors.isEmpty())
        return BackupValidationResult{false, errors, std::nullopt};

    BackupValidationSummary summary;
    summary.workspaceId = *backupWorkspace;
    const ordered_json* name = member(manifest, "workspace_name");
    if (name && name->is_string())
        summary.workspaceName = QString::fromStdString(name->get_ref<const std::string&>());
    summary.generatedAt = Clock::now();
    if (const ordered_json* generated = member(backup, "generated_at"); generated && generated->is_string()) {
        // A text with a zone keeps it (UTC for "Z"); an unreadable one leaves the current time.
        const QDateTime parsed =
            QDateTime::fromString(QString::fromStdString(generated->get_ref<const std::string&>()), Qt::ISODateWithMs);
        if (parsed.isValid())
            summary.generatedAt = parsed;
    }
    summary.rowCounts = std::move(rowCounts);
    return BackupValidationResult{true, {}, std::move(summary)};
}
