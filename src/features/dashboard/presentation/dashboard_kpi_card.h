#pragma once

#include "core/widgets/app_card.h"

#include <QColor>
#include <QStringList>

#include <optional>

class LinearProgress;
class QLabel;

// One headline figure of the dashboard: a small tile with the symbol beside the caption, the value
// in large bold type (larger when emphasised), the note lines, and optionally a thin bar filled
// to a progress in the symbol's colour.
class DashboardKpiCard : public AppCard {
    Q_OBJECT
public:
    struct Spec {
        QString symbol;
        QColor symbolColor;
        QColor panelColor;
        QString caption;
        QString value;
        QStringList notes;
        std::optional<double> progress;
        bool emphasised = false;
    };

    explicit DashboardKpiCard(const Spec& spec, QWidget* parent = nullptr);

    QString caption() const { return m_spec.caption; }
    QString value() const { return m_spec.value; }
    QStringList notes() const { return m_spec.notes; }
    bool isEmphasised() const { return m_spec.emphasised; }
    QString symbol() const { return m_spec.symbol; }
    QColor symbolColor() const { return m_spec.symbolColor; }
    // Nothing when the card has no bar.
    LinearProgress* progress() const { return m_progress; }
    QLabel* valueLabel() const { return m_value; }

    static constexpr int kValuePixels = 26;
    static constexpr int kEmphasisedValuePixels = 38;

private:
    Spec m_spec;
    QLabel* m_value;
    LinearProgress* m_progress = nullptr;
};
