#include "production/supabase/mappers/row_reading.h"

#include <QRegularExpression>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

using nlohmann::ordered_json;

std::string quoted(std::string_view column)
{
    return "\"" + std::string(column) + "\"";
}

[[noreturn]] void typeError(std::string_view column, std::string_view expected, const ordered_json* value)
{
    const std::string got = value ? std::string(value->type_name()) : std::string("nothing");
    throw RowTypeError("Column " + quoted(column) + ": expected " + std::string(expected) + ", got " + got);
}

const ordered_json& requiredValue(const ordered_json& row, std::string_view column, std::string_view expected)
{
    const ordered_json* value = columnValue(row, column);
    if (!value)
        typeError(column, expected, value);
    return *value;
}

qint64 integerValue(const ordered_json& value, std::string_view column)
{
    if (value.is_number_unsigned()) {
        const auto unsignedValue = value.get<std::uint64_t>();
        if (unsignedValue > std::uint64_t(std::numeric_limits<qint64>::max()))
            throw RowTypeError("Column " + quoted(column) + ": integer out of range");
        return qint64(unsignedValue);
    }
    if (value.is_number_integer())
        return value.get<std::int64_t>();
    typeError(column, "an integer written without a decimal point", &value);
}

struct ParsedMoment {
    QDate date;
    std::optional<QTime> time;
    std::optional<int> offsetSeconds; // set when the text names a zone
    int microseconds = 0;             // beyond the time's milliseconds
};

// The fourth to sixth digits of a fraction of a second: the microseconds beyond its milliseconds.
int microsecondsOf(QStringView fraction)
{
    int value = 0;
    for (qsizetype k = 3; k < 6; ++k)
        value = value * 10 + (k < fraction.size() ? fraction[k].unicode() - u'0' : 0);
    return value;
}

char16_t unitOf(QChar c)
{
    return c.unicode();
}
char16_t unitOf(char c)
{
    return static_cast<unsigned char>(c);
}

template <typename Char>
int digitsValue(const Char* digits, int count)
{
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = unitOf(digits[i]);
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The fields of a text in one of the forms the back end writes ("2026-03-05",
// "2026-03-05T10:30:00.123456+00:00"), range-checked as QDate and QTime check them.
struct CanonicalFields {
    int year = 0, month = 0, day = 0;
    bool hasTime = false;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    int microseconds = 0; // beyond the milliseconds
    std::optional<int> offsetSeconds;
};

bool isValidDay(int year, int month, int day)
{
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (year < 1 || month < 1 || month > 12 || day < 1)
        return false;
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

// Those forms are read without the general pattern below: a list of thousands of rows holds
// several of them in every row, so they are read straight from the row's UTF-8 text too, and a
// column read only to check it makes no date. Anything else, and anything out of range, is left
// to the pattern, which gives the same reading or the same error.
template <typename Char>
std::optional<CanonicalFields> canonicalFields(const Char* p, qsizetype n)
{
    const auto at = [p](qsizetype i) { return unitOf(p[i]); };
    if (n < 10 || at(4) != u'-' || at(7) != u'-')
        return std::nullopt;
    CanonicalFields fields;
    fields.year = digitsValue(p, 4);
    fields.month = digitsValue(p + 5, 2);
    fields.day = digitsValue(p + 8, 2);
    if (!isValidDay(fields.year, fields.month, fields.day))
        return std::nullopt;
    if (n == 10)
        return fields;

    if (n < 19 || (at(10) != u'T' && at(10) != u' ') || at(13) != u':' || at(16) != u':')
        return std::nullopt;
    fields.hasTime = true;
    fields.hour = digitsValue(p + 11, 2);
    fields.minute = digitsValue(p + 14, 2);
    fields.second = digitsValue(p + 17, 2);
    if (fields.hour < 0 || fields.hour > 23 || fields.minute < 0 || fields.minute > 59 || fields.second < 0 ||
        fields.second > 59)
        return std::nullopt;
    qsizetype i = 19;
    if (i < n && (at(i) == u'.' || at(i) == u',')) {
        const qsizetype first = ++i;
        while (i < n && at(i) >= u'0' && at(i) <= u'9')
            ++i;
        if (i == first)
            return std::nullopt;
        // Fractional seconds beyond milliseconds are dropped (never rounded into the next second).
        for (qsizetype k = first; k < first + 3; ++k)
            fields.millisecond = fields.millisecond * 10 + (k < i ? at(k) - u'0' : 0);
        for (qsizetype k = first + 3; k < first + 6; ++k)
            fields.microseconds = fields.microseconds * 10 + (k < i ? at(k) - u'0' : 0);
    }
    if (i == n)
        return fields;

    if ((at(i) == u'Z' || at(i) == u'z') && i + 1 == n) {
        fields.offsetSeconds = 0;
        return fields;
    }
    if (at(i) != u'+' && at(i) != u'-')
        return std::nullopt;
    const qsizetype rest = n - i - 1;
    const int offsetHours = rest >= 2 ? digitsValue(p + i + 1, 2) : -1;
    int offsetMinutes = 0;
    if (rest == 5 && at(i + 3) == u':')
        offsetMinutes = digitsValue(p + i + 4, 2);
    else if (rest == 4)
        offsetMinutes = digitsValue(p + i + 3, 2);
    else if (rest != 2)
        return std::nullopt;
    if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
        return std::nullopt;
    const int offset = offsetHours * 3600 + offsetMinutes * 60;
    fields.offsetSeconds = at(i) == u'-' ? -offset : offset;
    return fields;
}

template <typename Char>
std::optional<ParsedMoment> parseCanonicalMoment(const Char* p, qsizetype n)
{
    const std::optional<CanonicalFields> fields = canonicalFields(p, n);
    if (!fields)
        return std::nullopt;
    ParsedMoment moment;
    moment.date = QDate(fields->year, fields->month, fields->day);
    if (fields->hasTime)
        moment.time = QTime(fields->hour, fields->minute, fields->second, fields->millisecond);
    moment.offsetSeconds = fields->offsetSeconds;
    moment.microseconds = fields->microseconds;
    return moment;
}

ParsedMoment parseMoment(const QString& text, std::string_view column)
{
    if (std::optional<ParsedMoment> canonical = parseCanonicalMoment(text.constData(), text.size()))
        return *canonical;
    // Year, month, day; then optionally a time with fractional seconds and a zone offset.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"((?: ?([zZ])| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    const auto bad = [&]() -> RowFormatError {
        return RowFormatError("Column " + quoted(column) + ": not an ISO-8601 date or date-time: \"" +
                              text.toStdString() + "\"");
    };
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        throw bad();

    ParsedMoment moment;
    moment.date = QDate(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    if (!moment.date.isValid())
        throw bad();
    if (match.capturedLength(4) == 0)
        return moment;

    const int hour = match.captured(4).toInt();
    const int minute = match.capturedLength(5) ? match.captured(5).toInt() : 0;
    const int second = match.capturedLength(6) ? match.captured(6).toInt() : 0;
    // Fractional seconds beyond milliseconds are dropped (never rounded into the next second).
    const int millisecond =
        match.capturedLength(7) ? match.captured(7).left(3).leftJustified(3, QLatin1Char('0')).toInt() : 0;
    const QTime time(hour, minute, second, millisecond);
    if (!time.isValid())
        throw bad();
    moment.time = time;
    moment.microseconds = microsecondsOf(match.capturedView(7));

    if (match.capturedLength(8)) {
        moment.offsetSeconds = 0;
    } else if (match.capturedLength(9)) {
        const int offsetHours = match.captured(10).toInt();
        const int offsetMinutes = match.capturedLength(11) ? match.captured(11).toInt() : 0;
        if (offsetHours > 23 || offsetMinutes > 59)
            throw bad();
        const int offset = offsetHours * 3600 + offsetMinutes * 60;
        moment.offsetSeconds = match.captured(9) == QLatin1String("-") ? -offset : offset;
    }
    return moment;
}

} // namespace

void requireObject(const ordered_json& row, std::string_view what)
{
    if (!row.is_object())
        throw RowTypeError("Expected " + std::string(what) + " to be an object, got " + std::string(row.type_name()));
}

const ordered_json* columnValue(const ordered_json& row, std::string_view column)
{
    requireObject(row);
    const auto found = row.find(column);
    if (found == row.end() || found->is_null())
        return nullptr;
    return &*found;
}

QString jsonText(const ordered_json& value)
{
    return QString::fromStdString(value.get_ref<const std::string&>());
}

ordered_json textValue(const QString& text)
{
    return text.toStdString();
}

ordered_json optionalTextValue(const std::optional<QString>& text)
{
    return text ? textValue(*text) : ordered_json(nullptr);
}

ordered_json optionalIntegerValue(const std::optional<qint64>& value)
{
    return value ? ordered_json(*value) : ordered_json(nullptr);
}

QString requiredText(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "text");
    if (!value.is_string())
        typeError(column, "text", &value);
    return jsonText(value);
}

void checkText(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "text");
    if (!value.is_string())
        typeError(column, "text", &value);
}

std::optional<QString> optionalText(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeError(column, "text or null", value);
    return jsonText(*value);
}

bool requiredBool(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "true or false");
    if (!value.is_boolean())
        typeError(column, "true or false", &value);
    return value.get<bool>();
}

qint64 requiredInteger(const ordered_json& row, std::string_view column)
{
    return integerValue(requiredValue(row, column, "an integer"), column);
}

std::optional<qint64> optionalInteger(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (!value)
        return std::nullopt;
    return integerValue(*value, column);
}

int requiredInt(const ordered_json& row, std::string_view column)
{
    const qint64 value = requiredInteger(row, column);
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        throw RowTypeError("Column " + quoted(column) + ": integer out of range");
    return int(value);
}

qint64 truncatedNumber(const ordered_json& value, std::string_view column)
{
    if (value.is_number_integer())
        return integerValue(value, column);
    if (!value.is_number_float())
        typeError(column, "a number", &value);
    const double truncated = std::trunc(value.get<double>());
    // 2^63 is exactly representable; every double below it and at or above -2^63 fits.
    constexpr double kLimit = 9223372036854775808.0;
    if (!(truncated >= -kLimit && truncated < kLimit))
        throw RowTypeError("Column " + quoted(column) + ": number out of range");
    return qint64(truncated);
}

qint64 requiredTruncatedNumber(const ordered_json& row, std::string_view column)
{
    return truncatedNumber(requiredValue(row, column, "a number"), column);
}

std::optional<qint64> optionalTruncatedNumber(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (!value)
        return std::nullopt;
    return truncatedNumber(*value, column);
}

namespace {

QDateTime momentDateTime(const ParsedMoment& moment)
{
    if (!moment.time)
        return QDateTime(moment.date, QTime(0, 0), Qt::LocalTime);
    if (!moment.offsetSeconds)
        return QDateTime(moment.date, *moment.time, Qt::LocalTime);
    return QDateTime(moment.date, *moment.time, Qt::OffsetFromUTC, *moment.offsetSeconds).toLocalTime();
}

// Days from 1970-01-01 to a day of the proleptic Gregorian calendar (the one QDate counts in).
qint64 daysSinceEpoch(int year, int month, int day)
{
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return qint64(era) * 146097 + dayOfEra - 719468;
}

// The local time of an instant written in a form the back end writes, with its zone: the same
// date-time momentDateTime() makes of it, without a date-time of the written zone made first.
std::optional<QDateTime> canonicalInstant(const std::string& text)
{
    const std::optional<CanonicalFields> fields = canonicalFields(text.data(), qsizetype(text.size()));
    if (!fields || !fields->hasTime || !fields->offsetSeconds)
        return std::nullopt;
    const qint64 seconds = daysSinceEpoch(fields->year, fields->month, fields->day) * 86400 +
                           (fields->hour * 60 + fields->minute) * 60 + fields->second - *fields->offsetSeconds;
    return QDateTime::fromMSecsSinceEpoch(seconds * 1000 + fields->millisecond, Qt::LocalTime);
}

// The moment a text column names, read from its UTF-8 bytes when it is in a form the back end
// writes: no text of Qt's is made for it.
ParsedMoment momentOf(const ordered_json& value, std::string_view column)
{
    const std::string& text = value.get_ref<const std::string&>();
    if (std::optional<ParsedMoment> canonical = parseCanonicalMoment(text.data(), qsizetype(text.size())))
        return *canonical;
    return parseMoment(QString::fromStdString(text), column);
}

ParsedMoment requiredMoment(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "text");
    if (!value.is_string())
        typeError(column, "text", &value);
    return momentOf(value, column);
}

std::optional<ParsedMoment> optionalMoment(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        typeError(column, "text or null", value);
    return momentOf(*value, column);
}

} // namespace

QDateTime parseBackendDateTime(const QString& text, std::string_view column)
{
    return momentDateTime(parseMoment(text, column));
}

PreciseDateTime requiredPreciseDateTime(const ordered_json& row, std::string_view column)
{
    const ParsedMoment moment = requiredMoment(row, column);
    return PreciseDateTime{momentDateTime(moment), moment.microseconds};
}

QDateTime requiredDateTime(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "text");
    if (!value.is_string())
        typeError(column, "text", &value);
    if (std::optional<QDateTime> instant = canonicalInstant(value.get_ref<const std::string&>()))
        return *instant;
    return momentDateTime(momentOf(value, column));
}

std::optional<QDateTime> optionalDateTime(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (value && value->is_string()) {
        if (std::optional<QDateTime> instant = canonicalInstant(value->get_ref<const std::string&>()))
            return instant;
    }
    const std::optional<ParsedMoment> moment = optionalMoment(row, column);
    if (!moment)
        return std::nullopt;
    return momentDateTime(*moment);
}

void checkDateTime(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "text");
    if (!value.is_string())
        typeError(column, "text", &value);
    const std::string& text = value.get_ref<const std::string&>();
    if (!canonicalFields(text.data(), qsizetype(text.size())))
        momentOf(value, column);
}

void checkOptionalDateTime(const ordered_json& row, std::string_view column)
{
    optionalMoment(row, column);
}

QDate requiredDate(const ordered_json& row, std::string_view column)
{
    return requiredMoment(row, column).date;
}

std::optional<QDate> optionalDate(const ordered_json& row, std::string_view column)
{
    const std::optional<ParsedMoment> moment = optionalMoment(row, column);
    if (!moment)
        return std::nullopt;
    return moment->date;
}

const ordered_json& requiredObject(const ordered_json& row, std::string_view column)
{
    const ordered_json& value = requiredValue(row, column, "an object");
    if (!value.is_object())
        typeError(column, "an object", &value);
    return value;
}

const ordered_json* optionalObject(const ordered_json& row, std::string_view column)
{
    const ordered_json* value = columnValue(row, column);
    if (value && !value->is_object())
        typeError(column, "an object or null", value);
    return value;
}

std::vector<const ordered_json*> embeddedList(const ordered_json& row, std::string_view column)
{
    std::vector<const ordered_json*> elements;
    const ordered_json* value = columnValue(row, column);
    if (!value)
        return elements;
    if (!value->is_array())
        typeError(column, "a list or null", value);
    elements.reserve(value->size());
    for (const ordered_json& element : *value) {
        if (!element.is_object())
            typeError(std::string(column) + "[]", "an object", &element);
        elements.push_back(&element);
    }
    return elements;
}

const ordered_json* activeTenancy(const std::vector<const ordered_json*>& tenancies)
{
    for (const ordered_json* tenancy : tenancies) {
        const auto state = tenancy->find("state");
        if (state != tenancy->end() && state->is_string() && state->get_ref<const std::string&>() == "active")
            return tenancy;
    }
    return nullptr;
}
