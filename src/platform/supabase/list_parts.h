#pragma once

#include <QList>

#include <cstddef>
#include <utility>
#include <vector>

// The values made from the rows of a list read (PostgrestQuery::forEachRow), kept by the part of
// the list their rows lie in and joined in the parts' order at the end: the parts come
// interleaved, each in its own order.
template <typename T>
class ListParts {
public:
    void add(std::size_t part, T value)
    {
        if (part >= m_parts.size())
            m_parts.resize(part + 1);
        m_parts[part].append(std::move(value));
    }

    // Everything added so far is void: the read starts over.
    void clear() { m_parts.clear(); }

    QList<T> joined() &&
    {
        if (m_parts.empty())
            return {};
        qsizetype size = 0;
        for (const QList<T>& part : m_parts)
            size += part.size();
        QList<T> list = std::move(m_parts.front());
        list.reserve(size);
        for (std::size_t i = 1; i < m_parts.size(); ++i)
            list.append(std::move(m_parts[i]));
        m_parts.clear();
        return list;
    }

private:
    std::vector<QList<T>> m_parts;
};
