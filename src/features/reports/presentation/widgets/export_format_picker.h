#pragma once

#include "features/reports/domain/export_format.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppFilterChip;

// The heading "Format" and one chip per format, in order, the chosen one selected. A tap reports the
// chip's format; the picker never changes its selection by itself.
class ExportFormatPicker : public QWidget {
    Q_OBJECT
public:
    explicit ExportFormatPicker(std::function<void(ExportFormat)> onPicked, QWidget* parent = nullptr);

    void setChosen(std::optional<ExportFormat> format);
    AppFilterChip* chip(ExportFormat format) const;

private:
    QList<AppFilterChip*> m_chips;
};
