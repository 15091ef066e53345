#pragma once

#include "core/widgets/measured_label.h"

// The title of a card's section: semi-bold, larger than body text, on a row of its own.
class AppSectionHeader : public MeasuredLabel {
    Q_OBJECT
public:
    explicit AppSectionHeader(const QString& title, QWidget* parent = nullptr);
};
