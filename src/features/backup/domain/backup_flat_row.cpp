#include "features/backup/domain/backup_flat_row.h"

#include "platform/supabase/json_plain_ascii.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

// More digits than this could leave the range of a 64-bit integer, which a parser reads otherwise.
constexpr qsizetype kMostDigits = 18;

bool isContinuation(unsigned char c)
{
    return c >= 0x80 && c <= 0xBF;
}

// Reads the text of a row a token at a time; every read says whether the text goes on as it must.
class Scanner {
public:
    explicit Scanner(QByteArrayView text)
        : m_at(text.data())
        , m_end(text.data() + text.size())
    {
    }

    bool atEnd() const { return m_at == m_end; }

    void skipSpace()
    {
        while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
            ++m_at;
    }

    bool take(char c)
    {
        if (m_at == m_end || *m_at != c)
            return false;
        ++m_at;
        return true;
    }

    bool peek(char c) const { return m_at != m_end && *m_at == c; }

    // A text from its opening quote: printable characters and valid UTF-8 only.
    bool text(QByteArrayView& inner)
    {
        if (!take('"'))
            return false;
        const char* first = m_at;
        for (;;) {
            m_at = jsonPlainAsciiEnd(m_at, m_end);
            if (m_at == m_end)
                return false;
            const auto c = static_cast<unsigned char>(*m_at);
            if (c == '"') {
                inner = QByteArrayView(first, m_at - first);
                ++m_at;
                return true;
            }
            if (c < 0x80 || !utf8Sequence()) // a backslash or a control character, or not UTF-8
                return false;
        }
    }

    // A value: a text, a whole number, true, false or null.
    bool value(BackupFlatRow::Member& member)
    {
        if (peek('"')) {
            member.kind = BackupFlatRow::Kind::text;
            return text(member.value);
        }
        const char* first = m_at;
        if (word("null")) {
            member.kind = BackupFlatRow::Kind::null;
            member.value = QByteArrayView(first, m_at - first);
            return true;
        }
        member.kind = BackupFlatRow::Kind::literal;
        if (!word("true") && !word("false") && !wholeNumber())
            return false;
        member.value = QByteArrayView(first, m_at - first);
        return true;
    }

private:
    bool word(const char* literal)
    {
        const auto length = qsizetype(std::strlen(literal));
        if (m_end - m_at < length || std::memcmp(m_at, literal, size_t(length)) != 0)
            return false;
        m_at += length;
        return true;
    }

    // -?(0|[1-9][0-9]*), never "-0"; what follows is checked by the caller, so that "1.5" and "1e3"
    // are not taken.
    bool wholeNumber()
    {
        const bool negative = take('-');
        const char* digits = m_at;
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
        const qsizetype count = m_at - digits;
        if (count == 0 || count > kMostDigits)
            return false;
        if (digits[0] == '0')
            return count == 1 && !negative;
        return true;
    }

    // One character of two to four bytes, as RFC 3629 allows them.
    bool utf8Sequence()
    {
        const auto lead = static_cast<unsigned char>(*m_at);
        int continuing = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            continuing = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            continuing = 2;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F; // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            continuing = 3;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (m_end - m_at <= continuing)
            return false;
        const auto second = static_cast<unsigned char>(m_at[1]);
        if (second < low || second > high)
            return false;
        for (int i = 2; i <= continuing; ++i) {
            if (!isContinuation(static_cast<unsigned char>(m_at[i])))
                return false;
        }
        m_at += continuing + 1;
        return true;
    }

    const char* m_at;
    const char* m_end;
};

} // namespace

nlohmann::ordered_json BackupFlatRow::valueOf(const Member& member)
{
    const QByteArrayView value = member.value;
    switch (member.kind) {
    case Kind::null:
        return nullptr;
    case Kind::text:
        return std::string(value.data(), size_t(value.size()));
    case Kind::literal:
        break;
    }
    if (value == "true")
        return true;
    if (value == "false")
        return false;
    const char* end = value.data() + value.size();
    if (value.front() == '-') {
        std::int64_t number = 0;
        std::from_chars(value.data(), end, number);
        return number;
    }
    std::uint64_t number = 0;
    std::from_chars(value.data(), end, number);
    return number;
}

const BackupFlatRow* BackupFlatRowReader::read(QByteArrayView text)
{
    m_row.members.clear();
    Scanner scan(text);
    scan.skipSpace();
    if (!scan.take('{'))
        return nullptr;
    scan.skipSpace();
    if (!scan.take('}')) {
        for (;;) {
            BackupFlatRow::Member& member = m_row.members.emplace_back();
            if (!scan.text(member.key))
                return nullptr;
            scan.skipSpace();
            if (!scan.take(':'))
                return nullptr;
            scan.skipSpace();
            if (!scan.value(member))
                return nullptr;
            scan.skipSpace();
            if (scan.take('}'))
                break;
            if (!scan.take(','))
                return nullptr;
            scan.skipSpace();
        }
    }
    scan.skipSpace();
    if (!scan.atEnd())
        return nullptr;
    if (keysAsBefore())
        return &m_row;

    // New keys: each must be named once, as a parser would otherwise keep one value of the key.
    const std::vector<BackupFlatRow::Member>& members = m_row.members;
    for (std::size_t i = 0; i < members.size(); ++i) {
        for (std::size_t j = i + 1; j < members.size(); ++j) {
            if (members[i].key == members[j].key) {
                m_keys.clear();
                return nullptr;
            }
        }
    }
    m_keys.clear();
    for (const BackupFlatRow::Member& member : members)
        m_keys.emplace_back(member.key.data(), member.key.size());
    ++m_row.keys;
    return &m_row;
}

bool BackupFlatRowReader::keysAsBefore() const
{
    if (m_keys.size() != m_row.members.size())
        return false;
    for (std::size_t i = 0; i < m_keys.size(); ++i) {
        if (QByteArrayView(m_keys[i]) != m_row.members[i].key)
            return false;
    }
    return true;
}
