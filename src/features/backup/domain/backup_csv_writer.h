#pragma once

#include "features/backup/domain/backup_flat_row.h"

#include <QByteArray>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

// One dataset of the backup as a CSV file for spreadsheet programs: the column names as the first
// record, then each row's value under every column in order. A missing key or null is an empty field,
// a text passes through the formula guard, a number, true or false is written in its plain form and a
// nested list or object as "[a, 1, null]" or "{key: value}".
//
// The file is written a row at a time, and its bytes can be taken as they are written, so that a
// dataset of tens of thousands of rows is never held whole.
class BackupCsvWriter {
public:
    explicit BackupCsvWriter(QStringList columns);

    void addRow(const nlohmann::ordered_json& row);
    // The same record as the row's parsed value gives, made from its text. The flat rows given to one
    // writer come from one reader, whose numbering of their keys tells when the columns move.
    void addRow(const BackupFlatRow& row);
    // The length of the bytes written since they were last taken.
    qsizetype size() const { return m_bytes.size(); }
    // The bytes written since they were last taken (the whole file, when taken once at the end).
    QByteArray take();

private:
    void placeColumns(const BackupFlatRow& row);

    std::vector<std::string> m_keys;
    QByteArray m_bytes;
    // Where each column's value is among the members of flat rows naming the keys `m_placedFor`
    // (-1: not there).
    std::optional<int> m_placedFor;
    std::vector<int> m_placedMembers;
};

// The whole file of `rows` at once.
QByteArray generateBackupTableCsv(const QStringList& columns, const std::vector<nlohmann::ordered_json>& rows);
