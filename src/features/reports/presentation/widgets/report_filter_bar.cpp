#include "features/reports/presentation/widgets/report_filter_bar.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_dropdown.h"
#include "core/widgets/app_filter_chip.h"
#include "core/widgets/app_section_header.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/clock/clock.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QList<ReportDateMode> kDateModes{ReportDateMode::allTime, ReportDateMode::thisMonth, ReportDateMode::custom};

QLabel* caption(const QString& text)
{
    auto* label = new QLabel(text);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color(AppColors::muted).name()));
    return label;
}

// A labelled drop-down whose first entry, "All", stands for no filter; the others carry their ids.
class Dropdown {
public:
    Dropdown(const QString& label, QVBoxLayout* into, std::function<void(std::optional<QString>)> chosen)
        : m_dropdown(new AppDropdown(QStringLiteral("All")))
    {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(caption(label));
        m_dropdown->setObjectName(label.toLower() + QStringLiteral("Filter"));
        column->addWidget(m_dropdown);
        into->addLayout(column);
        m_dropdown->setOnChanged(
            [chosen](const QString& id) { chosen(id.isEmpty() ? std::nullopt : std::optional<QString>(id)); });
    }

    QComboBox* box() const { return m_dropdown->comboBox(); }

    static void fill(QComboBox* box, const QList<ReportFilterOption>& options, const std::optional<QString>& selected)
    {
        const QSignalBlocker blocker(box);
        box->clear();
        box->addItem(QStringLiteral("All"), QString());
        int current = 0;
        for (const ReportFilterOption& option : options) {
            box->addItem(option.second, option.first);
            if (selected == option.first)
                current = box->count() - 1;
        }
        box->setCurrentIndex(current);
    }

private:
    AppDropdown* m_dropdown;
};

} // namespace

ReportDateRange resolveDateRange(ReportDateMode mode, const std::optional<QDate>& from, const std::optional<QDate>& to,
                                 const QDate& today)
{
    switch (mode) {
    case ReportDateMode::allTime:
        return {};
    case ReportDateMode::thisMonth: {
        const QDate first(today.year(), today.month(), 1);
        return {first, first.addMonths(1).addDays(-1)};
    }
    case ReportDateMode::custom:
        return {from, to};
    }
    return {};
}

ReportFilterBar::ReportFilterBar(const ReportFilterCapability& capability, Handlers handlers, QWidget* parent)
    : QWidget(parent)
    , m_handlers(std::move(handlers))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);
    layout->addWidget(new AppSectionHeader(QStringLiteral("Filters")));
    if (capability.property)
        m_property = Dropdown(QStringLiteral("Property"), layout, m_handlers.propertyChosen).box();
    if (capability.unit)
        m_unit = Dropdown(QStringLiteral("Unit"), layout, m_handlers.unitChosen).box();
    if (capability.tenant)
        m_tenant = Dropdown(QStringLiteral("Tenant"), layout, m_handlers.tenantChosen).box();
    if (capability.dateRange) {
        auto* range = new QVBoxLayout;
        range->setSpacing(8);
        range->addWidget(caption(capability.dateCaption.value_or(QStringLiteral("Date range"))));
        auto* chips = new QHBoxLayout;
        chips->setSpacing(8);
        const QStringList labels{QStringLiteral("All time"), QStringLiteral("This month"),
                                 QStringLiteral("Custom range")};
        for (qsizetype i = 0; i < kDateModes.size(); ++i) {
            auto* chip = new AppFilterChip(labels[i]);
            const ReportDateMode mode = kDateModes[i];
            chip->setTapAction([this, mode] { m_handlers.dateModeChosen(mode); });
            chips->addWidget(chip);
            m_dateChips.append(chip);
        }
        chips->addStretch(1);
        range->addLayout(chips);
        m_customRange = new QWidget;
        auto* fields = new QHBoxLayout(m_customRange);
        fields->setContentsMargins(0, 4, 0, 0);
        fields->setSpacing(12);
        m_from = new DatePickerField(QStringLiteral("From"), Clock::today());
        m_to = new DatePickerField(QStringLiteral("To"), Clock::today());
        connect(m_from, &DatePickerField::datePicked, this, [this](QDate date) { m_handlers.fromPicked(date); });
        connect(m_to, &DatePickerField::datePicked, this, [this](QDate date) { m_handlers.toPicked(date); });
        fields->addWidget(m_from, 1);
        fields->addWidget(m_to, 1);
        range->addWidget(m_customRange);
        layout->addLayout(range);
    }
    setSelection(m_selection);
}

void ReportFilterBar::setOptions(const QList<ReportFilterOption>& properties, const QList<ReportFilterOption>& units,
                                 const QList<ReportFilterOption>& tenants)
{
    if (m_property)
        Dropdown::fill(m_property, properties, m_selection.propertyId);
    if (m_unit)
        Dropdown::fill(m_unit, units, m_selection.unitId);
    if (m_tenant)
        Dropdown::fill(m_tenant, tenants, m_selection.tenantId);
}

void ReportFilterBar::setSelection(const Selection& selection)
{
    m_selection = selection;
    auto select = [](QComboBox* box, const std::optional<QString>& id) {
        if (!box)
            return;
        const QSignalBlocker blocker(box);
        const int index = id ? box->findData(*id) : 0;
        box->setCurrentIndex(index < 0 ? 0 : index);
    };
    select(m_property, selection.propertyId);
    select(m_unit, selection.unitId);
    select(m_tenant, selection.tenantId);
    for (qsizetype i = 0; i < m_dateChips.size(); ++i)
        m_dateChips[i]->setSelected(kDateModes[i] == selection.dateMode);
    if (m_customRange) {
        m_customRange->setVisible(selection.dateMode == ReportDateMode::custom);
        m_from->setDate(selection.from.value_or(Clock::today()));
        m_to->setDate(selection.to.value_or(Clock::today()));
    }
}

AppFilterChip* ReportFilterBar::dateChip(ReportDateMode mode) const
{
    return m_dateChips.value(kDateModes.indexOf(mode));
}
