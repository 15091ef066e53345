#pragma once

#include <QByteArray>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <vector>

// One dataset of the backup as a CSV file for spreadsheet programs: the column names as the first
// record, then each row's value under every column in order. A missing key or null is an empty field,
// a text passes through the formula guard, a number, true or false is written in its plain form and a
// nested list or object as "[a, 1, null]" or "{key: value}".
QByteArray generateBackupTableCsv(const QStringList& columns, const std::vector<nlohmann::ordered_json>& rows);
