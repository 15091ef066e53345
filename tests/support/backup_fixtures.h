#pragma once

#include "platform/documents/zip_archive.h"
#include "production/entities/workspace_backup_envelope.h"

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>
#include <vector>

// Envelopes and archives for tests of the account backup.
namespace BackupFixtures {

// A consistent envelope of workspace "ws-1": two properties, a unit, a tenant, a tenancy, a payment
// and its allocation, generated 2025-04-03T09:05:07.250Z.
WorkspaceBackupEnvelope consistentEnvelope();

// The rows parsed.
std::vector<nlohmann::ordered_json> rowsOf(const BackupRows& rows);

// The archive's entries; throws when the bytes are not an archive.
QList<ZipArchive::Entry> entriesOf(const QByteArray& archive);
// The entry at `path`, or an empty array.
QByteArray entry(const QByteArray& archive, const QString& path);
// The archive with the entry at `path` replaced by `bytes` (or removed when `bytes` is none).
QByteArray withEntry(const QByteArray& archive, const QString& path, const std::optional<QByteArray>& bytes);
// The archive with the JSON object at `path` changed by `edit`.
QByteArray withJson(const QByteArray& archive, const QString& path,
                    const std::function<void(nlohmann::ordered_json&)>& edit);

// The archive with "System/backup.json" changed by `edit` and its digest in the manifest recorded
// afresh, so that only the edit itself shows.
QByteArray withBackupJson(const QByteArray& archive, const std::function<void(nlohmann::ordered_json&)>& edit);
// The same with "System/backup.json" replaced by `text`.
QByteArray withBackupJsonText(const QByteArray& archive, const QByteArray& text);

} // namespace BackupFixtures
