#include "platform/supabase/list_page.h"

#include "platform/supabase/http_transport.h"
#include "platform/supabase/supabase_client.h"

namespace {

// The whole list's length stated by an answer's Content-Range ("0-999/2500", "*/0"), if any.
std::optional<qint64> statedTotal(const QByteArray& contentRange)
{
    const qsizetype slash = contentRange.lastIndexOf('/');
    if (slash < 0)
        return std::nullopt;
    bool ok = false;
    const qint64 total = contentRange.mid(slash + 1).trimmed().toLongLong(&ok);
    if (!ok || total < 0)
        return std::nullopt;
    return total;
}

// How many rows an answer holds by its Content-Range ("0-999/2500" holds 1,000, "*/0" none), if stated.
std::optional<qint64> statedRows(const QByteArray& contentRange)
{
    const QByteArray range = contentRange.left(contentRange.indexOf('/')).trimmed();
    if (range == "*")
        return 0;
    const qsizetype dash = range.indexOf('-');
    bool firstOk = false;
    bool lastOk = false;
    const qint64 first = range.left(dash).toLongLong(&firstOk);
    const qint64 last = range.mid(dash + 1).toLongLong(&lastOk);
    if (dash < 0 || !firstOk || !lastOk || last < first)
        return std::nullopt;
    return last - first + 1;
}

} // namespace

QCoro::Task<ListPage> ListPage::send(PostgrestQuery page, bool counted)
{
    HttpRequest built = PostgrestQuery::request(page, PostgrestQuery::Shape::list);
    if (counted)
        built.setHeader("Prefer", "count=exact");
    HttpResponse response = co_await page.m_client->sendData(std::move(built));
    ListPage answer;
    if (response.status == 416) {
        answer.beyondEnd = true;
        co_return answer;
    }
    PostgrestQuery::throwUnlessSuccess(response);
    answer.total = statedTotal(response.header("Content-Range"));
    answer.rows = statedRows(response.header("Content-Range"));
    answer.body = std::move(response.body);
    co_return answer;
}

PostgrestQuery ListPage::at(const PostgrestQuery& query, qint64 offset, qint64 count)
{
    PostgrestQuery page = query;
    page.m_offset = offset;
    page.m_limit = count;
    return page;
}
