#include "core/utils/id_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace {

// Ids per part: a part's table (twice as many places, 32 bytes each) stays within a core's cache.
constexpr std::size_t kIdsPerPart = 2048;

} // namespace

IdTable::IdTable(Repeated repeated)
    : m_repeated(repeated)
{
}

namespace {

// Four lower-case hexadecimal digits read at once: the UTF-16 code units at `text` side by side in
// one 64-bit word, a unit in each 16 bits. Their value (the first digit the highest), or false when
// one is not such a digit.
bool fourDigits(const char16_t* text, quint64& value)
{
    constexpr quint64 kLanes = 0x0001000100010001ULL;
    quint64 word = 0;
    std::memcpy(&word, text, sizeof word);
    if constexpr (std::endian::native == std::endian::big)
        word = ((word & 0xFFFF) << 48) | ((word >> 16 & 0xFFFF) << 32) | ((word >> 32 & 0xFFFF) << 16) | (word >> 48);
    if (word & (kLanes * 0xFF80))
        return false; // a unit beyond ASCII
    // A unit's bit 7 is set by adding (0x80 - c) once it is at least c; units below 0x80 keep the
    // sums within their 16 bits.
    const auto atLeast = [word](unsigned c) { return (word + kLanes * (0x80 - c)) & (kLanes * 0x80); };
    const quint64 digit = atLeast('0') & ~atLeast('9' + 1);
    const quint64 letter = atLeast('a') & ~atLeast('f' + 1);
    if ((digit | letter) != kLanes * 0x80)
        return false;
    const quint64 values = (word & (kLanes * 0xF)) + (letter >> 7) * 9;
    value = (values & 0xF) << 12 | (values >> 16 & 0xF) << 8 | (values >> 32 & 0xF) << 4 | (values >> 48 & 0xF);
    return true;
}

} // namespace

bool IdTable::uuidKey(const QString& id, Key& key)
{
    if (id.size() != 36)
        return false;
    const char16_t* text = reinterpret_cast<const char16_t*>(id.constData());
    if (text[8] != u'-' || text[13] != u'-' || text[18] != u'-' || text[23] != u'-')
        return false;
    // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx": the first 16 digits, then the last 16, four at a time.
    static constexpr std::array<int, 8> kGroups = {0, 4, 9, 14, 19, 24, 28, 32};
    quint64 halves[2] = {0, 0};
    for (std::size_t group = 0; group < kGroups.size(); ++group) {
        quint64 value = 0;
        if (!fourDigits(text + kGroups[group], value))
            return false;
        quint64& half = halves[group / 4];
        half = half << 16 | value;
    }
    key.high = halves[0];
    key.low = halves[1];
    return true;
}

quint64 IdTable::hashOf(const Key& key)
{
    // The bits of a random UUID are random already; mixed all the same, for ids made otherwise.
    quint64 x = key.high ^ (key.low * 0x9E3779B97F4A7C15ULL);
    x ^= x >> 31;
    x *= 0xBF58476D1CE4E5B9ULL;
    x ^= x >> 29;
    return x;
}

void IdTable::reserve(qsizetype count)
{
    m_uuids.reserve(static_cast<std::size_t>(count));
}

void IdTable::add(const QString& id, qint64 value)
{
    Key key;
    if (uuidKey(id, key)) {
        m_uuids.push_back({key, value});
        return;
    }
    const auto known = m_others.find(id);
    if (known == m_others.end())
        m_others.insert(id, value);
    else if (m_repeated == Repeated::summed)
        *known += value;
}

std::vector<qint64> IdTable::lookUp(qsizetype count, const std::function<const QString&(qsizetype)>& idAt) const
{
    std::vector<qint64> values(static_cast<std::size_t>(count), kNone);
    std::vector<Entry> asked;
    asked.reserve(static_cast<std::size_t>(count));
    for (qsizetype i = 0; i < count; ++i) {
        const QString& id = idAt(i);
        Key key;
        if (uuidKey(id, key)) {
            asked.push_back({key, i});
        } else {
            const auto known = m_others.constFind(id);
            if (known != m_others.cend())
                values[static_cast<std::size_t>(i)] = *known;
        }
    }

    // Both lists are split by the top bits of the hash (keeping their order within each part), and
    // a part's table is placed by the bits below them.
    const std::size_t ids = std::max(m_uuids.size(), asked.size());
    const int partBits = ids <= kIdsPerPart ? 0 : std::bit_width((ids - 1) / kIdsPerPart);
    const std::size_t parts = std::size_t(1) << partBits;
    const auto partOf = [partBits](quint64 hash) { return partBits == 0 ? 0 : std::size_t(hash >> (64 - partBits)); };
    const auto split = [&](const std::vector<Entry>& entries, std::vector<std::size_t>& starts) {
        starts.assign(parts + 1, 0);
        for (const Entry& entry : entries)
            ++starts[partOf(hashOf(entry.key)) + 1];
        for (std::size_t part = 0; part < parts; ++part)
            starts[part + 1] += starts[part];
        std::vector<std::size_t> next(starts.begin(), starts.end() - 1);
        std::vector<Entry> split(entries.size());
        for (const Entry& entry : entries)
            split[next[partOf(hashOf(entry.key))]++] = entry;
        return split;
    };
    std::vector<std::size_t> givenStarts;
    std::vector<std::size_t> askedStarts;
    const std::vector<Entry> given = split(m_uuids, givenStarts);
    asked = split(asked, askedStarts);

    struct Place {
        Key key;
        qint64 value = 0;
        bool used = false;
    };
    std::vector<Place> table;
    for (std::size_t part = 0; part < parts; ++part) {
        const std::size_t size = givenStarts[part + 1] - givenStarts[part];
        if (size == 0)
            continue;
        table.assign(std::bit_ceil(size * 2), Place{});
        const std::size_t mask = table.size() - 1;
        const auto placeOf = [&table, mask](const Key& key) {
            std::size_t place = hashOf(key) & mask;
            while (table[place].used && !(table[place].key == key))
                place = (place + 1) & mask;
            return place;
        };
        for (std::size_t i = givenStarts[part]; i < givenStarts[part + 1]; ++i) {
            Place& place = table[placeOf(given[i].key)];
            if (!place.used)
                place = {given[i].key, given[i].value, true};
            else if (m_repeated == Repeated::summed)
                place.value += given[i].value;
        }
        for (std::size_t i = askedStarts[part]; i < askedStarts[part + 1]; ++i) {
            const Place& place = table[placeOf(asked[i].key)];
            if (place.used)
                values[static_cast<std::size_t>(asked[i].value)] = place.value;
        }
    }
    return values;
}
