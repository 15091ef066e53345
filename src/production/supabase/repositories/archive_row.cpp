#include "production/supabase/repositories/archive_row.h"

#include "platform/clock/clock.h"
#include "platform/supabase/supabase_client.h"
#include "production/supabase/backend_date.h"

#include <QDateTime>

QCoro::Task<void> archiveRow(SupabaseClient& client, QString table, QString id)
{
    Json values = Json::object();
    values["archived_at"] = dateTimeText(Clock::nowUtc()).toStdString();
    PostgrestQuery query = client.from(table);
    query.update(std::move(values)).eq(QStringLiteral("id"), id);
    co_await query.execute();
}
