#pragma once

#include <QHash>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>
#include <vector>

// A value per record id, looked up for a whole list of ids at once: a workspace's allocations
// summed per charge, looked up for every charge; the tenancies' places, looked up for the tenancy
// of every charge. With hundreds of thousands of ids a table of them no longer fits the processor's
// caches, and each look-up in it waited for memory twice (the table, then the text of the key);
// here the ids in the form the back end gives its records (a UUID in lower-case hex, 8-4-4-4-12)
// are kept as their 128 bits, and both the table and the ids looked up are split by their hash
// into parts small enough to be cached, each part looked up in a table of its own. The time grows
// with the number of ids, not faster. Any other id is kept by its text. Two ids are the same when
// their texts are equal.
class IdTable {
public:
    // What an id given more than once has: the sum of its values, or its first value.
    enum class Repeated { summed, firstKept };
    // What lookUp() gives for an id the table does not hold.
    static constexpr qint64 kNone = std::numeric_limits<qint64>::min();

    explicit IdTable(Repeated repeated);

    void reserve(qsizetype count);
    void add(const QString& id, qint64 value);

    // The value of each of `count` ids, idAt(0) to idAt(count - 1), in their order; kNone where
    // the table does not hold the id.
    std::vector<qint64> lookUp(qsizetype count, const std::function<const QString&(qsizetype)>& idAt) const;

private:
    struct Key {
        quint64 high = 0;
        quint64 low = 0;
        bool operator==(const Key&) const = default;
    };
    struct Entry {
        Key key;
        qint64 value = 0; // the value, or the place of the id looked up
    };
    static bool uuidKey(const QString& id, Key& key);
    static quint64 hashOf(const Key& key);

    Repeated m_repeated;
    std::vector<Entry> m_uuids; // in the order given
    QHash<QString, qint64> m_others;
};
