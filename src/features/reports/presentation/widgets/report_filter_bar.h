#pragma once

#include "features/reports/domain/report_filter.h"
#include "platform/clock/clock.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class AppFilterChip;
class DatePickerField;
class QComboBox;
class QLabel;

// How the date range of a report is chosen.
enum class ReportDateMode { allTime, thisMonth, custom };

using ReportDateRange = std::pair<std::optional<QDate>, std::optional<QDate>>;

// The bounds for a mode: none for all time; the first to the last day of the month of `today` for
// this month; the picked dates as they are (an unpicked side open) for a custom range.
ReportDateRange resolveDateRange(ReportDateMode mode, const std::optional<QDate>& from, const std::optional<QDate>& to,
                                 const QDate& today = Clock::today());

// An option of a filter drop-down: the record's id and what it shows.
using ReportFilterOption = std::pair<QString, QString>;

// The filters an area offers, under the heading "Filters": drop-downs "Property", "Unit" and "Tenant"
// (each with "All" first) and the date range (its caption, the chips "All time", "This month" and
// "Custom range", and "From" and "To" fields in the custom mode). It shows what the page holds and
// reports each change; the page stores it and calls setSelection.
class ReportFilterBar : public QWidget {
    Q_OBJECT
public:
    struct Handlers {
        std::function<void(std::optional<QString>)> propertyChosen;
        std::function<void(std::optional<QString>)> unitChosen;
        std::function<void(std::optional<QString>)> tenantChosen;
        std::function<void(ReportDateMode)> dateModeChosen;
        std::function<void(QDate)> fromPicked;
        std::function<void(QDate)> toPicked;
    };
    struct Selection {
        std::optional<QString> propertyId;
        std::optional<QString> unitId;
        std::optional<QString> tenantId;
        ReportDateMode dateMode = ReportDateMode::allTime;
        std::optional<QDate> from;
        std::optional<QDate> to;
    };

    ReportFilterBar(const ReportFilterCapability& capability, Handlers handlers, QWidget* parent = nullptr);

    // The options of the three drop-downs (units already narrowed to the chosen property).
    void setOptions(const QList<ReportFilterOption>& properties, const QList<ReportFilterOption>& units,
                    const QList<ReportFilterOption>& tenants);
    void setSelection(const Selection& selection);

    QComboBox* propertyBox() const { return m_property; }
    QComboBox* unitBox() const { return m_unit; }
    QComboBox* tenantBox() const { return m_tenant; }
    AppFilterChip* dateChip(ReportDateMode mode) const;
    DatePickerField* fromField() const { return m_from; }
    DatePickerField* toField() const { return m_to; }
    QWidget* customRange() const { return m_customRange; }

private:
    Handlers m_handlers;
    Selection m_selection;
    QComboBox* m_property = nullptr;
    QComboBox* m_unit = nullptr;
    QComboBox* m_tenant = nullptr;
    QList<AppFilterChip*> m_dateChips;
    QWidget* m_customRange = nullptr;
    DatePickerField* m_from = nullptr;
    DatePickerField* m_to = nullptr;
};
