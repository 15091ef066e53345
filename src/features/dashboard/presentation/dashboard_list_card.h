#pragma once

#include "core/widgets/app_card.h"

#include <QList>

class QLabel;

// A dashboard card listing rows under a section header, thin dividers between them, or a line of
// text when there are none.
class DashboardListCard : public AppCard {
    Q_OBJECT
public:
    DashboardListCard(const QString& title, const QString& emptyText, const QList<QWidget*>& rows,
                      QWidget* parent = nullptr);

    // The text shown without rows; empty when there are rows.
    QString emptyText() const;
    const QList<QWidget*>& rows() const { return m_rows; }

private:
    QList<QWidget*> m_rows;
    QLabel* m_empty = nullptr;
};
