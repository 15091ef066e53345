#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>

// Conversion between an enumeration and the words it carries in back-end columns and
// parameters. Each enumeration specialises WireEnumTraits with its words in declaration
// order; an enumeration read through an explicit list also names the error prefix.
template <typename E>
struct WireEnumTraits; // { static constexpr std::array<const char*, N> kWords; static constexpr const char* kName; }

template <typename E>
QString wireWord(E value)
{
    return QString::fromLatin1(WireEnumTraits<E>::kWords.at(static_cast<std::size_t>(value)));
}

// The value whose word equals `word` exactly (case-sensitive), if any.
template <typename E>
std::optional<E> enumFromWord(const QString& word)
{
    const auto& words = WireEnumTraits<E>::kWords;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (word == QLatin1String(words[i]))
            return static_cast<E>(i);
    }
    return std::nullopt;
}

// Reads a value by name: any other word is an invalid argument.
template <typename E>
E enumFromName(const QString& word)
{
    if (const auto value = enumFromWord<E>(word))
        return *value;
    throw std::invalid_argument(std::string("Invalid ") + WireEnumTraits<E>::kName + " value: " + word.toStdString());
}

// Reads a value through its explicit list: any other word fails with the enumeration's own
// text, which names the table and column, followed by the word.
template <typename E>
E enumFromList(const QString& word)
{
    if (const auto value = enumFromWord<E>(word))
        return *value;
    throw std::invalid_argument(std::string(WireEnumTraits<E>::kUnknownPrefix) + word.toStdString());
}
