#include "features/properties/domain/property_rent_summary.h"

PropertyRentSummary& PropertyRentSummaries::insert(const QString& id)
{
    const auto found = m_index.constFind(id);
    if (found != m_index.constEnd())
        return m_summaries[*found];
    m_index.insert(id, m_ids.size());
    m_ids.append(id);
    m_summaries.append(PropertyRentSummary{});
    return m_summaries.last();
}

PropertyRentSummary PropertyRentSummaries::value(const QString& id) const
{
    const auto found = m_index.constFind(id);
    return found == m_index.constEnd() ? PropertyRentSummary{} : m_summaries.at(*found);
}

PropertyRentSummary* PropertyRentSummaries::find(const QString& id)
{
    const auto found = m_index.constFind(id);
    return found == m_index.constEnd() ? nullptr : &m_summaries[*found];
}
