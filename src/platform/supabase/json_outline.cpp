#include "platform/supabase/json_outline.h"

#include "platform/supabase/json_bytes.h"
#include "platform/supabase/json_plain_ascii.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// What ends a number or a word.
bool endsScalar(char c)
{
    return isBlank(c) || c == ',' || c == ':' || c == '}' || c == ']' || c == '{' || c == '[' || c == '"';
}

// A quote or a bracket: what a container's text is delimited by outside its strings.
bool opensOrCloses(char c)
{
    return c == '"' || c == '{' || c == '[' || c == '}' || c == ']';
}

// The text of a key, given with its quotes: copied as it stands when it has no escape and only
// printable ASCII, else read by the JSON reader.
std::optional<std::string> keyText(const char* text, qsizetype size)
{
    bool plain = true;
    for (qsizetype p = 1; p < size - 1 && plain; ++p) {
        const auto c = static_cast<unsigned char>(text[p]);
        plain = c >= 0x20 && c < 0x7F && c != '\\';
    }
    if (plain)
        return std::string(text + 1, std::size_t(size - 2));
    try {
        Json key = parseJsonBytes(QByteArray::fromRawData(text, size));
        if (!key.is_string())
            return std::nullopt;
        return std::move(key.get_ref<std::string&>());
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
}

} // namespace

JsonOutlineReader::JsonOutlineReader(Handler& handler)
    : m_handler(handler)
{
}

const std::string* JsonOutlineReader::currentKey() const
{
    if (m_frames.empty() || m_frames.back().kind != Kind::object)
        return nullptr;
    return &m_frames.back().key;
}

void JsonOutlineReader::afterValue()
{
    m_expect = m_frames.empty() ? Expect::nothing : Expect::commaOrClose;
}

bool JsonOutlineReader::startValue(char c, qsizetype at)
{
    m_tokenStart = at;
    if (c == '{' || c == '[') {
        const Kind kind = c == '{' ? Kind::object : Kind::list;
        bool open = false;
        if (!m_handler.begin(int(m_frames.size()), currentKey(), kind, open))
            return false;
        if (open) {
            m_frames.push_back(Frame{kind, {}});
            m_expect = kind == Kind::object ? Expect::keyOrClose : Expect::valueOrClose;
            return true;
        }
        m_token = Token::container;
        m_nesting = 0;
        m_inString = false;
        return true;
    }
    if (c == '"') {
        m_token = Token::string;
        return true;
    }
    if (c == ',' || c == ':' || c == '}' || c == ']')
        return false;
    m_token = Token::scalar;
    return true;
}

bool JsonOutlineReader::close(char c)
{
    if ((c != '}' && c != ']') || m_frames.empty() || (c == '}') != (m_frames.back().kind == Kind::object))
        return false;
    m_frames.pop_back();
    if (!m_handler.end(int(m_frames.size()), currentKey()))
        return false;
    afterValue();
    return true;
}

bool JsonOutlineReader::endToken(const char* text, qsizetype at, qsizetype end)
{
    const Token token = m_token;
    m_token = Token::none;
    if (token == Token::key) {
        std::optional<std::string> key = keyText(text + at, end - at);
        if (!key)
            return false;
        m_frames.back().key = std::move(*key);
        m_expect = Expect::colon;
        return true;
    }
    if (!m_handler.part(int(m_frames.size()), currentKey(), QByteArrayView(text + at, end - at), m_offset + at))
        return false;
    afterValue();
    return true;
}

qsizetype JsonOutlineReader::scan(const char* text, qsizetype size, qsizetype from)
{
    qsizetype p = from;
    for (;;) {
        // Delimit the token being read, from where it was left.
        if (m_token != Token::none) {
            qsizetype end = -1;
            if (m_token == Token::scalar) {
                while (p < size && !endsScalar(text[p]))
                    ++p;
                if (p < size)
                    end = p;
            } else {
                // A key or a string is read from past its opening quote; a container from its
                // opening bracket.
                if (p == m_tokenStart && m_token != Token::container) {
                    ++p;
                    m_inString = true;
                    m_escaped = false;
                }
                // A run of ordinary bytes is passed over in a tight loop: only a quote or a backslash
                // matters within a string, and only a quote or a bracket outside one.
                while (p < size) {
                    if (m_inString) {
                        if (m_escaped) {
                            m_escaped = false;
                            ++p;
                            continue;
                        }
                        for (const char* const end = text + size; p < size; ++p) {
                            p = jsonPlainAsciiEnd(text + p, end) - text;
                            if (p == size || text[p] == '"' || text[p] == '\\')
                                break;
                        }
                        if (p == size)
                            break;
                        if (text[p++] == '\\') {
                            m_escaped = true;
                            continue;
                        }
                        m_inString = false;
                        if (m_token != Token::container) {
                            end = p;
                            break;
                        }
                        continue;
                    }
                    while (p < size && !opensOrCloses(text[p]))
                        ++p;
                    if (p == size)
                        break;
                    const char c = text[p++];
                    if (c == '"') {
                        m_inString = true;
                        m_escaped = false;
                    } else if (c == '{' || c == '[') {
                        ++m_nesting;
                    } else if (--m_nesting == 0) {
                        end = p;
                        break;
                    }
                }
            }
            if (end < 0)
                return m_tokenStart; // the piece ended inside it
            if (!endToken(text, m_tokenStart, end)) {
                m_failed = true;
                return size;
            }
            p = end;
        }
        while (p < size && isBlank(text[p]))
            ++p;
        if (p >= size)
            return size;
        const char c = text[p];
        bool ok = true;
        switch (m_expect) {
        case Expect::value:
            ok = startValue(c, p);
            break;
        case Expect::valueOrClose:
            ok = c == ']' ? close(c) : startValue(c, p);
            break;
        case Expect::keyOrClose:
        case Expect::key:
            if (c == '}' && m_expect == Expect::keyOrClose) {
                ok = close(c);
            } else if (c == '"') {
                m_token = Token::key;
                m_tokenStart = p;
            } else {
                ok = false;
            }
            break;
        case Expect::colon:
            ok = c == ':';
            m_expect = Expect::value;
            break;
        case Expect::commaOrClose:
            if (c == ',')
                m_expect = m_frames.back().kind == Kind::object ? Expect::key : Expect::value;
            else
                ok = close(c);
            break;
        case Expect::nothing:
            ok = false;
            break;
        }
        if (!ok) {
            m_failed = true;
            return size;
        }
        // A token starts at p (and is delimited from there); punctuation is taken at once.
        if (m_token == Token::none)
            ++p;
    }
}

bool JsonOutlineReader::feed(QByteArrayView piece)
{
    if (m_failed)
        return false;
    qsizetype from = 0;
    if (!m_started) {
        // A byte-order mark may begin the document; its three bytes may come in more than one piece.
        if (m_pending.isEmpty() && piece.size() >= 3) {
            m_started = true;
            from = std::memcmp(piece.data(), kByteOrderMark, 3) == 0 ? 3 : 0;
        } else {
            m_pending.append(piece);
            const qsizetype seen = std::min<qsizetype>(m_pending.size(), 3);
            const bool mark = std::memcmp(m_pending.constData(), kByteOrderMark, std::size_t(seen)) == 0;
            if (mark && m_pending.size() < 3)
                return true;
            m_started = true;
            m_resume = mark ? 3 : 0;
            return readPending();
        }
    }
    if (!m_pending.isEmpty()) {
        m_pending.append(piece);
        return readPending();
    }
    // Nothing carried over: the piece is read where it lies, and only the token it ends inside of
    // is kept.
    const qsizetype keep = scan(piece.data(), piece.size(), from);
    if (m_failed)
        return false;
    if (keep < piece.size()) {
        m_pending = QByteArray(piece.data() + keep, piece.size() - keep);
        m_tokenStart -= keep;
        m_resume = m_pending.size();
    }
    m_offset += keep;
    return true;
}

bool JsonOutlineReader::readPending()
{
    const qsizetype size = m_pending.size();
    const qsizetype keep = scan(m_pending.constData(), size, m_resume);
    if (m_failed)
        return false;
    m_offset += keep;
    if (keep == size) {
        m_pending.resize(0);
        m_resume = 0;
    } else {
        m_pending.remove(0, keep);
        m_tokenStart -= keep;
        m_resume = m_pending.size();
    }
    return true;
}

bool JsonOutlineReader::finish()
{
    if (!m_started && !m_failed) {
        // A document of fewer than three bytes, seen whole now.
        m_started = true;
        m_resume = 0;
        readPending();
    }
    if (m_failed)
        return false;
    if (m_token == Token::scalar) {
        // A number or word at the very end of the text ends with it.
        if (!endToken(m_pending.constData(), m_tokenStart, m_pending.size()))
            m_failed = true;
    } else if (m_token != Token::none) {
        m_failed = true;
    }
    if (m_expect != Expect::nothing)
        m_failed = true;
    return !m_failed;
}
