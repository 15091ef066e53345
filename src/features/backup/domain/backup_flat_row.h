#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <nlohmann/json.hpp>

#include <vector>

// A row of the back end's answer that is one object of plain members: each value a text without
// escapes (valid UTF-8, no control characters), a whole number of at most 18 digits, true, false or
// null. Nearly every row is one. Such a row is written into the backup's files straight from its
// text: what it writes there is, byte for byte, what its parsed value would write.
struct BackupFlatRow {
    enum class Kind {
        text,    // `value` is the text between its quotes
        literal, // a whole number, true or false: `value` is written as it stands
        null,
    };
    struct Member {
        QByteArrayView key; // between its quotes
        QByteArrayView value;
        Kind kind = Kind::null;
    };
    std::vector<Member> members; // in the order of the text
    // Which keys the members name, in order: rows read one after another by a reader have the same
    // number exactly when they name the same keys in the same order.
    int keys = 0;

    // The value a parser reads of a member: a string, an unsigned number (a negative one signed), a
    // boolean or null.
    static nlohmann::ordered_json valueOf(const Member& member);
};

// Reads rows as flat rows, one after another. The rows of one dataset name the same keys in the same
// order, so that a row's keys are checked for repeats only when they differ from the row before.
class BackupFlatRowReader {
public:
    // The row of `text`, valid until the next call and while `text` lives; nullptr when the text is
    // anything else, JSON or not (a nested value, an escape, a decimal number, a key named twice).
    const BackupFlatRow* read(QByteArrayView text);

private:
    bool keysAsBefore() const;

    BackupFlatRow m_row;
    std::vector<QByteArray> m_keys; // those of the last row read, named once each
};
