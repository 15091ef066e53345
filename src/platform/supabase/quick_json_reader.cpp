#include "platform/supabase/quick_json_reader.h"

#include "platform/supabase/json_plain_ascii.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Deeper text is left to the general parser, which does not recurse.
constexpr int kMaxDepth = 512;

// A recursive-descent reader over the bytes; each step returns false at the first thing it does
// not take, and the whole reading is then given up.
class Reader {
public:
    Reader(const char* begin, const char* end)
        : m_p(begin)
        , m_end(end)
    {
    }

    bool document(Json& out)
    {
        skipBlanks();
        if (!value(out, 0))
            return false;
        skipBlanks();
        return m_p == m_end;
    }

    // A document that is a list, each element handed to `take` as soon as it is read. Each element
    // is read over the one before it, which `take` has done with.
    bool listDocument(const std::function<void(const Json&)>& take, std::size_t& count)
    {
        skipBlanks();
        if (m_p == m_end || *m_p != '[')
            return false;
        Json element;
        const bool read = items(']', 1, [&] {
            if (!value(element, 1))
                return false;
            take(element);
            ++count;
            return true;
        });
        if (!read)
            return false;
        skipBlanks();
        return m_p == m_end;
    }

private:
    void skipBlanks()
    {
        while (m_p != m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t'))
            ++m_p;
    }

    bool literal(const char* word, std::size_t length)
    {
        if (static_cast<std::size_t>(m_end - m_p) < length || std::memcmp(m_p, word, length) != 0)
            return false;
        m_p += length;
        return true;
    }

    bool value(Json& out, int depth)
    {
        if (m_p == m_end)
            return false;
        switch (*m_p) {
        case '{':
            return object(out, depth + 1);
        case '[':
            return array(out, depth + 1);
        case '"': {
            if (!out.is_string())
                out = std::string();
            std::string& text = out.get_ref<std::string&>();
            text.clear();
            return string(text);
        }
        case 't':
            out = true;
            return literal("true", 4);
        case 'f':
            out = false;
            return literal("false", 5);
        case 'n':
            out = nullptr;
            return literal("null", 4);
        default:
            return number(out);
        }
    }

    // The items of a list or the members of an object, each read by `item`, separated by commas
    // and ended by `close`.
    template <class ReadItem>
    bool items(char close, int depth, ReadItem&& item)
    {
        if (depth > kMaxDepth)
            return false;
        ++m_p; // the opening bracket
        skipBlanks();
        if (m_p != m_end && *m_p == close) {
            ++m_p;
            return true;
        }
        for (;;) {
            skipBlanks();
            if (!item())
                return false;
            skipBlanks();
            if (m_p == m_end)
                return false;
            if (*m_p == ',') {
                ++m_p;
                continue;
            }
            if (*m_p != close)
                return false;
            ++m_p;
            return true;
        }
    }

    // An object read into `out`. When `out` already holds one (the element before, at the same
    // place), its members are overwritten in place for as long as the keys come in the same order,
    // so the rows of a list, which all have the same members, are read without allocating.
    bool object(Json& out, int depth)
    {
        if (!out.is_object())
            out = Json::object();
        auto& members = out.get_ref<Json::object_t&>();
        std::size_t matched = 0; // members of `out` whose keys came again, in order
        bool inOrder = true;
        const bool read = items('}', depth, [&] {
            if (m_p == m_end || *m_p != '"')
                return false;
            // The key the member before had at this place, written as it stands: known without
            // reading the key into a text of its own.
            auto* const expected = inOrder && matched < members.size()
                                       ? &*(members.begin() + static_cast<std::ptrdiff_t>(matched))
                                       : nullptr;
            const std::size_t expectedLength = expected ? expected->first.size() : 0;
            const bool same = expected && static_cast<std::size_t>(m_end - m_p) > expectedLength + 1 &&
                              m_p[expectedLength + 1] == '"' &&
                              std::memcmp(m_p + 1, expected->first.data(), expectedLength) == 0 &&
                              jsonPlainAsciiEnd(m_p + 1, m_p + 1 + expectedLength) == m_p + 1 + expectedLength;
            if (same) {
                m_p += expectedLength + 2;
            } else {
                m_key.clear();
                if (!string(m_key))
                    return false;
            }
            skipBlanks();
            if (m_p == m_end || *m_p != ':')
                return false;
            ++m_p;
            skipBlanks();
            if (same || (expected && expected->first == m_key)) {
                ++matched;
                return value(expected->second, depth);
            }
            if (inOrder) {
                members.erase(members.begin() + static_cast<std::ptrdiff_t>(matched), members.end());
                inOrder = false;
            }
            std::string key = m_key; // a nested object reads its own keys into m_key
            Json member;
            if (!value(member, depth))
                return false;
            // As the general parser does: a repeated key keeps its place, and the last value wins.
            members[std::move(key)] = std::move(member);
            return true;
        });
        if (read && inOrder)
            members.erase(members.begin() + static_cast<std::ptrdiff_t>(matched), members.end());
        return read;
    }

    // A list read into `out`, over the elements it already holds as object() does.
    bool array(Json& out, int depth)
    {
        if (!out.is_array())
            out = Json::array();
        auto& values = out.get_ref<Json::array_t&>();
        std::size_t count = 0;
        const bool read = items(']', depth, [&] {
            if (count == values.size())
                values.emplace_back();
            return value(values[count++], depth);
        });
        if (read)
            values.erase(values.begin() + static_cast<std::ptrdiff_t>(count), values.end());
        return read;
    }

    static int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    bool codeUnit(unsigned& unit)
    {
        if (m_end - m_p < 4)
            return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(m_p[i]);
            if (digit < 0)
                return false;
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        m_p += 4;
        return true;
    }

    static void appendUtf8(std::string& text, unsigned code)
    {
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // One well-formed UTF-8 sequence (RFC 3629) starting at m_p, whose first byte is not ASCII.
    bool utf8Sequence()
    {
        const auto byte = [this](std::ptrdiff_t i) { return static_cast<unsigned char>(m_p[i]); };
        const unsigned char lead = byte(0);
        const auto in = [](unsigned char b, unsigned char low, unsigned char high) { return b >= low && b <= high; };
        const std::ptrdiff_t left = m_end - m_p;
        int length = 0;
        if (in(lead, 0xC2, 0xDF))
            length = left >= 2 && in(byte(1), 0x80, 0xBF) ? 2 : 0;
        else if (lead == 0xE0)
            length = left >= 3 && in(byte(1), 0xA0, 0xBF) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        else if (in(lead, 0xE1, 0xEC) || lead == 0xEE || lead == 0xEF)
            length = left >= 3 && in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        else if (lead == 0xED)
            length = left >= 3 && in(byte(1), 0x80, 0x9F) && in(byte(2), 0x80, 0xBF) ? 3 : 0;
        else if (lead == 0xF0)
            length = left >= 4 && in(byte(1), 0x90, 0xBF) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        else if (in(lead, 0xF1, 0xF3))
            length = left >= 4 && in(byte(1), 0x80, 0xBF) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        else if (lead == 0xF4)
            length = left >= 4 && in(byte(1), 0x80, 0x8F) && in(byte(2), 0x80, 0xBF) && in(byte(3), 0x80, 0xBF) ? 4 : 0;
        if (length == 0)
            return false;
        m_p += length;
        return true;
    }

    bool string(std::string& text)
    {
        ++m_p; // the opening quote
        for (;;) {
            const char* run = m_p;
            for (;;) {
                m_p = jsonPlainAsciiEnd(m_p, m_end);
                if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x80)
                    break;
                if (!utf8Sequence())
                    return false;
            }
            text.append(run, m_p);
            if (m_p == m_end || static_cast<unsigned char>(*m_p) < 0x20)
                return false;
            if (*m_p == '"') {
                ++m_p;
                return true;
            }
            ++m_p; // the backslash
            if (m_p == m_end)
                return false;
            const char escaped = *m_p++;
            switch (escaped) {
            case '"':
                text += '"';
                break;
            case '\\':
                text += '\\';
                break;
            case '/':
                text += '/';
                break;
            case 'b':
                text += '\b';
                break;
            case 'f':
                text += '\f';
                break;
            case 'n':
                text += '\n';
                break;
            case 'r':
                text += '\r';
                break;
            case 't':
                text += '\t';
                break;
            case 'u': {
                unsigned unit = 0;
                if (!codeUnit(unit))
                    return false;
                if (unit >= 0xDC00 && unit <= 0xDFFF)
                    return false;
                if (unit >= 0xD800 && unit <= 0xDBFF) {
                    unsigned low = 0;
                    if (m_end - m_p < 2 || m_p[0] != '\\' || m_p[1] != 'u')
                        return false;
                    m_p += 2;
                    if (!codeUnit(low) || low < 0xDC00 || low > 0xDFFF)
                        return false;
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                }
                appendUtf8(text, unit);
                break;
            }
            default:
                return false;
            }
        }
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    bool number(Json& out)
    {
        const char* start = m_p;
        const bool negative = m_p != m_end && *m_p == '-';
        if (negative)
            ++m_p;
        if (m_p == m_end || !digit(*m_p))
            return false;
        if (*m_p == '0')
            ++m_p;
        else
            while (m_p != m_end && digit(*m_p))
                ++m_p;
        bool integral = true;
        if (m_p != m_end && *m_p == '.') {
            integral = false;
            ++m_p;
            if (m_p == m_end || !digit(*m_p))
                return false;
            while (m_p != m_end && digit(*m_p))
                ++m_p;
        }
        if (m_p != m_end && (*m_p == 'e' || *m_p == 'E')) {
            integral = false;
            ++m_p;
            if (m_p != m_end && (*m_p == '+' || *m_p == '-'))
                ++m_p;
            if (m_p == m_end || !digit(*m_p))
                return false;
            while (m_p != m_end && digit(*m_p))
                ++m_p;
        }
        if (integral) {
            // As the library reads them: non-negative whole numbers unsigned, negative ones signed,
            // and either as a floating-point number when it does not fit.
            if (negative) {
                std::int64_t value = 0;
                const auto [end, error] = std::from_chars(start, m_p, value);
                if (error == std::errc() && end == m_p) {
                    out = value;
                    return true;
                }
            } else {
                std::uint64_t value = 0;
                const auto [end, error] = std::from_chars(start, m_p, value);
                if (error == std::errc() && end == m_p) {
                    out = value;
                    return true;
                }
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, m_p, value);
        if (error != std::errc() || end != m_p)
            return false;
        out = value;
        return true;
    }

    const char* m_p;
    const char* m_end;
    std::string m_key; // the key being read, before it is known whether it is new
};

} // namespace

std::optional<Json> readJsonQuickly(const char* begin, const char* end)
{
    Json result;
    Reader reader(begin, end);
    if (!reader.document(result))
        return std::nullopt;
    return result;
}

std::optional<std::size_t> readJsonListQuickly(const char* begin, const char* end,
                                               const std::function<void(const Json&)>& take)
{
    std::size_t count = 0;
    Reader reader(begin, end);
    if (!reader.listDocument(take, count))
        return std::nullopt;
    return count;
}
