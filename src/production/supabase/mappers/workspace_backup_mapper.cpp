#include "production/supabase/mappers/workspace_backup_mapper.h"

#include "production/supabase/mappers/row_reading.h"

namespace {

using nlohmann::ordered_json;

std::string entryName(std::string_view column, const std::string& key) {
    return std::string(column) + "." + key;
}

const ordered_json& listEntry(const ordered_json& value, const std::string& name) {
    if (!value.is_array())
        throw RowTypeError("Column \"" + name + "\": expected a list, got " + std::string(value.type_name()));
    return value;
}

} // namespace

WorkspaceBackupEnvelope workspaceBackupFromRow(ordered_json row) {
    WorkspaceBackupEnvelope envelope;

    for (const auto& [key, value] : requiredObject(row, "row_counts").items())
        envelope.rowCounts.emplace_back(QString::fromStdString(key),
                                        truncatedNumber(value, entryName("row_counts", key)));

    for (const auto& [key, value] : requiredObject(row, "columns").items()) {
        const std::string name = entryName("columns", key);
        QStringList names;
        for (const ordered_json& column : listEntry(value, name)) {
            if (!column.is_string())
                throw RowTypeError("Column \"" + name + "\": expected texts, got " +
                                   std::string(column.type_name()));
            names.append(jsonText(column));
        }
        envelope.columns.emplace_back(QString::fromStdString(key), std::move(names));
    }

    requiredObject(row, "datasets");
    for (auto item : row.at("datasets").items()) {
        const std::string key = item.key();
        ordered_json& value = item.value();
        const std::string name = entryName("datasets", key);
        std::vector<ordered_json> rows;
        rows.reserve(listEntry(value, name).size());
        for (ordered_json& datasetRow : value) {
            requireObject(datasetRow, "each row of \"" + name + "\"");
            rows.push_back(std::move(datasetRow));
        }
        value = nullptr; // the moved-out list goes at once
        envelope.datasets.emplace_back(QString::fromStdString(key), std::move(rows));
    }

    envelope.schemaVersion = requiredText(row, "schema_version");
    const PreciseDateTime generatedAt = requiredPreciseDateTime(row, "generated_at");
    envelope.generatedAt = generatedAt.moment;
    envelope.generatedAtMicroseconds = generatedAt.microseconds;
    envelope.generatedBy = requiredText(row, "generated_by");
    envelope.workspaceId = requiredText(row, "workspace_id");
    return envelope;
}
