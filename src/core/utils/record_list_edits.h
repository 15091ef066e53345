#pragma once

#include <QList>
#include <QString>

// A page's list of records changed in place after a dialog, without a reload: an edited record takes
// the place of the entry with its id, an archived one leaves the list. (A new one goes at the end.)

template <class Record>
void replaceRecord(QList<Record>& records, const Record& edited)
{
    for (Record& entry : records) {
        if (entry.id == edited.id) {
            entry = edited;
        }
    }
}

template <class Record>
void removeRecord(QList<Record>& records, const QString& id)
{
    records.removeIf([&id](const Record& entry) { return entry.id == id; });
}
