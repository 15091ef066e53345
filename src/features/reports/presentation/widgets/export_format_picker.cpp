#include "features/reports/presentation/widgets/export_format_picker.h"

#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/chip_group.h"

#include <QVBoxLayout>

ExportFormatPicker::ExportFormatPicker(std::function<void(ExportFormat)> onPicked, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* heading = new AppSectionHeader(QStringLiteral("Format"));
    layout->addWidget(heading);
    auto* chips = new ChipGroup(heading->text());
    for (ExportFormat format : allExportFormats()) {
        auto* chip = new AppFilterChip(exportFormatLabel(format));
        chip->setTapAction([onPicked, format] { onPicked(format); });
        chips->addChip(chip);
        m_chips.append(chip);
    }
    layout->addWidget(chips);
}

void ExportFormatPicker::setChosen(std::optional<ExportFormat> format)
{
    const QList<ExportFormat> formats = allExportFormats();
    for (qsizetype i = 0; i < formats.size(); ++i)
        m_chips[i]->setSelected(format == formats[i]);
}

AppFilterChip* ExportFormatPicker::chip(ExportFormat format) const
{
    return m_chips.value(allExportFormats().indexOf(format));
}
