#include "platform/ui/bottom_sheet.h"

#include <QVBoxLayout>

BottomSheet::BottomSheet(QWidget* parent)
    : Overlay(Placement::bottom, parent)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("bottomSheet"));
    m_layout->setContentsMargins(24, 28, 24, 24);
    m_layout->setSpacing(12);
}

int BottomSheet::heightForWidth(int width) const
{
    return m_layout->hasHeightForWidth() ? m_layout->totalHeightForWidth(width) : m_layout->totalSizeHint().height();
}
