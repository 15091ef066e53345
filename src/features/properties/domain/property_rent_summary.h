#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QtGlobal>

// One property's rent for the current month, in paise.
struct PropertyRentSummary {
    qint64 expectedMinorUnits = 0;
    qint64 collectedMinorUnits = 0;
    qint64 outstandingMinorUnits = 0;
};

// Month summaries keyed by property id, keeping the order in which the ids were added.
class PropertyRentSummaries {
public:
    // Adds `id` with zero sums unless it is there already; returns its summary.
    PropertyRentSummary& insert(const QString& id);

    bool contains(const QString& id) const { return m_index.contains(id); }
    // The summary of `id`, or zeros when it is not held.
    PropertyRentSummary value(const QString& id) const;
    PropertyRentSummary* find(const QString& id);

    const QList<QString>& ids() const { return m_ids; }
    qsizetype size() const { return m_ids.size(); }

private:
    QList<QString> m_ids;
    QList<PropertyRentSummary> m_summaries;
    QHash<QString, qsizetype> m_index;
};
