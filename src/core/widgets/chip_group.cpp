#include "core/widgets/chip_group.h"

#include "core/widgets/app_filter_chip.h"

#include <QHBoxLayout>

ChipGroup::ChipGroup(const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setAccessibleName(name);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(8);
    m_row->addStretch(1);
}

void ChipGroup::addChip(AppFilterChip* chip)
{
    m_row->insertWidget(m_row->count() - 1, chip);
}
