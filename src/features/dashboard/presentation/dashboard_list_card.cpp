#include "features/dashboard/presentation/dashboard_list_card.h"

#include "core/widgets/app_section_header.h"
#include "core/widgets/divider.h"
#include "core/widgets/measured_label.h"

#include <QLabel>
#include <QVBoxLayout>

DashboardListCard::DashboardListCard(const QString& title, const QString& emptyText, const QList<QWidget*>& rows,
                                     QWidget* parent)
    : AppCard(parent, 20)
    , m_rows(rows)
{
    contentLayout()->setSpacing(8);
    contentLayout()->addWidget(new AppSectionHeader(title));
    if (rows.isEmpty()) {
        m_empty = new MeasuredLabel(emptyText);
        m_empty->setObjectName(QStringLiteral("listCardEmpty"));
        m_empty->setWordWrap(true);
        m_empty->setProperty("role", QStringLiteral("caption"));
        contentLayout()->addSpacing(8);
        contentLayout()->addWidget(m_empty);
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) {
            contentLayout()->addWidget(new Divider);
        }
        contentLayout()->addWidget(rows.at(i));
    }
    contentLayout()->addStretch(1);
}

QString DashboardListCard::emptyText() const
{
    return m_empty ? m_empty->text() : QString();
}
