#include "core/widgets/max_width_column.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

MaxWidthColumn::MaxWidthColumn(int maxWidth, QWidget* parent, int padding)
    : QScrollArea(parent)
    , m_inner(new QWidget)
    , m_column(new QVBoxLayout(m_inner))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* outer = new QWidget;
    outer->setAutoFillBackground(false);
    auto* row = new QHBoxLayout(outer);
    row->setContentsMargins(padding, padding, padding, padding);
    row->addStretch(0);
    m_inner->setMaximumWidth(maxWidth);
    row->addWidget(m_inner, 1);
    row->addStretch(0);
    row->setAlignment(m_inner, Qt::AlignTop);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(16);
    setWidget(outer);
    viewport()->setAutoFillBackground(false);
}
