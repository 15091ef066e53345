#include "production/supabase/mappers/workspace_backup_mapper.h"

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/json_outline.h"
#include "production/supabase/mappers/row_reading.h"

#include <functional>
#include <optional>
#include <set>

namespace {

using nlohmann::ordered_json;
using Datasets = std::vector<std::pair<QString, BackupRows>>;

std::string entryName(std::string_view column, const std::string& key)
{
    return std::string(column) + "." + key;
}

const ordered_json& listEntry(const ordered_json& value, const std::string& name)
{
    if (!value.is_array())
        throw RowTypeError("Column \"" + name + "\": expected a list, got " + std::string(value.type_name()));
    return value;
}

// The envelope read in the format's order: the row counts, the column lists, the datasets (which
// `readDatasets` gives), then the texts.
WorkspaceBackupEnvelope envelopeOf(const ordered_json& row, const std::function<Datasets()>& readDatasets)
{
    WorkspaceBackupEnvelope envelope;

    for (const auto& [key, value] : requiredObject(row, "row_counts").items())
        envelope.rowCounts.emplace_back(QString::fromStdString(key),
                                        truncatedNumber(value, entryName("row_counts", key)));

    for (const auto& [key, value] : requiredObject(row, "columns").items()) {
        const std::string name = entryName("columns", key);
        QStringList names;
        for (const ordered_json& column : listEntry(value, name)) {
            if (!column.is_string())
                throw RowTypeError("Column \"" + name + "\": expected texts, got " + std::string(column.type_name()));
            names.append(jsonText(column));
        }
        envelope.columns.emplace_back(QString::fromStdString(key), std::move(names));
    }

    envelope.datasets = readDatasets();

    envelope.schemaVersion = requiredText(row, "schema_version");
    const PreciseDateTime generatedAt = requiredPreciseDateTime(row, "generated_at");
    envelope.generatedAt = generatedAt.moment;
    envelope.generatedAtMicroseconds = generatedAt.microseconds;
    envelope.generatedBy = requiredText(row, "generated_by");
    envelope.workspaceId = requiredText(row, "workspace_id");
    return envelope;
}

// The answer taken apart: every member but the datasets read (they are small), each dataset as the
// spans of its rows in the text. It stops at what it does not take (a "datasets" that is not an
// object or comes twice, a dataset that is not a list or comes twice, a row that is not an object),
// and the answer is then read whole.
class EnvelopeOutline : public JsonOutlineReader::Handler {
public:
    explicit EnvelopeOutline(const QByteArray& text)
        : m_text(text)
    {
    }

    ordered_json head = ordered_json::object();
    Datasets datasets;
    bool hasDatasets = false;

    bool begin(int depth, const std::string* key, JsonOutlineReader::Kind kind, bool& open) override
    {
        using Kind = JsonOutlineReader::Kind;
        if (depth == 0 || (depth == 1 && *key == "datasets")) {
            if (kind != Kind::object || (depth == 1 && hasDatasets))
                return false;
            hasDatasets = hasDatasets || depth == 1;
            open = true;
        } else if (depth == 2) {
            if (kind != Kind::list || !m_names.insert(*key).second)
                return false;
            m_spans.clear();
            open = true;
        }
        return true;
    }

    bool part(int depth, const std::string* key, QByteArrayView text, qint64 offset) override
    {
        if (depth == 1) {
            head[*key] = parseJsonBytes(QByteArray::fromRawData(text.data(), text.size()));
            return true;
        }
        if (depth != 3 || text.front() != '{')
            return false;
        m_spans.push_back(BackupRows::Span{qsizetype(offset), text.size()});
        return true;
    }

    bool end(int depth, const std::string* key) override
    {
        if (depth == 2)
            datasets.emplace_back(QString::fromStdString(*key), BackupRows(m_text, std::move(m_spans)));
        return true;
    }

private:
    const QByteArray& m_text;
    std::set<std::string> m_names;
    std::vector<BackupRows::Span> m_spans;
};

} // namespace

WorkspaceBackupEnvelope workspaceBackupFromText(QByteArray text)
{
    EnvelopeOutline outline(text);
    JsonOutlineReader reader(outline);
    if (!reader.feed(text) || !reader.finish() || !outline.hasDatasets)
        return workspaceBackupFromRow(parseJsonBytes(text));
    return envelopeOf(outline.head, [&] { return std::move(outline.datasets); });
}

WorkspaceBackupEnvelope workspaceBackupFromRow(ordered_json row)
{
    return envelopeOf(row, [&] {
        Datasets datasets;
        for (const auto& [key, value] : requiredObject(row, "datasets").items()) {
            const std::string name = entryName("datasets", key);
            for (const ordered_json& datasetRow : listEntry(value, name))
                requireObject(datasetRow, "each row of \"" + name + "\"");
            datasets.emplace_back(QString::fromStdString(key),
                                  BackupRows::fromValues(value.get_ref<const ordered_json::array_t&>()));
        }
        return datasets;
    });
}
