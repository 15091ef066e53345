#include "production/entities/workspace_backup_envelope.h"

BackupRows::BackupRows(QByteArray text, std::vector<Span> spans)
    : m_text(std::move(text))
    , m_spans(std::move(spans))
{
}

BackupRows BackupRows::fromValues(const std::vector<nlohmann::ordered_json>& rows)
{
    QByteArray text;
    std::vector<Span> spans;
    spans.reserve(rows.size());
    for (const nlohmann::ordered_json& row : rows) {
        const std::string compact = row.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::strict);
        spans.push_back(Span{text.size(), qsizetype(compact.size())});
        text.append(compact.data(), qsizetype(compact.size()));
    }
    return BackupRows(std::move(text), std::move(spans));
}

QByteArray BackupRows::text(std::size_t index) const
{
    const Span& span = m_spans.at(index);
    return QByteArray::fromRawData(m_text.constData() + span.offset, span.length);
}
