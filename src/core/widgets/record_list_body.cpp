#include "core/widgets/record_list_body.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/empty_action_card.h"

#include <QVBoxLayout>

RecordListBody::RecordListBody(EmptyActionCard* firstRecord, int spacing, NoMatch noMatch, QString listName,
                               QWidget* parent)
    : QWidget(parent)
    , m_firstRecord(firstRecord)
    , m_records(new QWidget)
    , m_recordsLayout(new QVBoxLayout(m_records))
    , m_noMatch(std::move(noMatch))
    , m_listName(std::move(listName))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_firstRecord);
    layout->addWidget(m_records);
    layout->addStretch(1);
    m_recordsLayout->setContentsMargins(0, 0, 0, 0);
    m_recordsLayout->setSpacing(spacing);
}

void RecordListBody::showRecords(bool hasRecords)
{
    m_firstRecord->setVisible(!hasRecords);
    m_records->setVisible(hasRecords);
}

void RecordListBody::setList(QWidget* list)
{
    delete m_list;
    m_list = list ? list : new AppEmptyState(m_noMatch.symbol, m_noMatch.message);
    m_list->setObjectName(m_listName);
    m_recordsLayout->addWidget(m_list);
}
