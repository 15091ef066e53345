#pragma once

#include "app/theme/app_colors.h"
#include "core/widgets/app_card.h"

class QLabel;

// One figure of the rent overview: an icon in a square tinted in the figure's tone, the caption,
// the value and a note under it.
class RentKpiCard : public AppCard {
    Q_OBJECT
public:
    RentKpiCard(const QString& symbol, const StatusColorFamily& tone, const QString& caption,
                QWidget* parent = nullptr);

    void setFigure(const QString& value, const QString& note);

    QString caption() const;
    QString value() const;
    QString note() const;

private:
    QLabel* m_caption;
    QLabel* m_value;
    QLabel* m_note;
};
