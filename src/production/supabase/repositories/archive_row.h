#pragma once

#include <QString>

#include <QCoro/QCoroTask>

class SupabaseClient;

// Archives one row of `table`: sets its `archived_at` to the current time in UTC, filtered by
// `id`. Nothing is read back, and an id that matches no row is no error.
QCoro::Task<void> archiveRow(SupabaseClient& client, QString table, QString id);
