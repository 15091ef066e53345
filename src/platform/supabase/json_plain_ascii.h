#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// The first byte from `p` on that is a quote, a backslash, a control character or not ASCII; `end`
// when there is none. Eight bytes at a time: the ids, dates and names of a long list are long runs
// of plain ASCII, which a reader of JSON strings passes over.
inline const char* jsonPlainAsciiEnd(const char* p, const char* end)
{
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t ones = 0x0101010101010101ULL;
        constexpr std::uint64_t highs = 0x8080808080808080ULL;
        while (end - p >= 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, p, sizeof word);
            // A byte's high bit marks it: equal to a quote or a backslash (a zero after the exclusive
            // or), below 0x20, or at least 0x80. A borrow can mark a byte wrongly only above one
            // marked rightly, so the lowest mark is always right.
            const std::uint64_t quote = word ^ (ones * '"');
            const std::uint64_t backslash = word ^ (ones * '\\');
            const std::uint64_t marks =
                (((quote - ones) & ~quote) | ((backslash - ones) & ~backslash) | (word - ones * 0x20) | word) & highs;
            if (marks != 0)
                return p + (std::countr_zero(marks) >> 3);
            p += 8;
        }
    }
    while (p != end) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80)
            break;
        ++p;
    }
    return p;
}
