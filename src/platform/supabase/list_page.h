#pragma once

#include "platform/supabase/postgrest_query.h"

#include <QByteArray>

#include <QCoro/QCoroTask>

#include <optional>

// One answer of a paged list read (list_pager.h): its text, and the whole list's length where the
// back end stated it.
struct ListPage {
    QByteArray body;
    std::optional<qint64> total;
    std::optional<qint64> rows; // how many it holds, where the back end stated its range
    bool beyondEnd = false;     // asked for rows past the end of a list that has become shorter

    // The answer to `page`; with `counted`, it states the whole list's length.
    static QCoro::Task<ListPage> send(PostgrestQuery page, bool counted);
    // `count` rows of the read `query` from position `offset` on.
    static PostgrestQuery at(const PostgrestQuery& query, qint64 offset, qint64 count);
};
