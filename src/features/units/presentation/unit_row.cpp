/*
 * Builds one row of the units list. The constructor copies the unit and takes over the actions,
 * then fills the label, detail line, rent, badge and menu once; nothing here refreshes them, so a
 * changed unit needs a new row. A press on the row and a choice in its menu both reach the
 * caller's functions through run(), which lets a caller leave an action unset.
 */
#include "features/units/presentation/unit_row.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_status_badge.h"
#include "core/widgets/elided_label.h"
#include "platform/ui/popup_menu_button.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// Runs an action given to the row, if any.
std::function<void()> run(const std::function<void()>& action)
{
    // The action is captured by copy, so the wrapper does not depend on the argument's lifetime.
    // Without the test, calling an empty std::function would throw std::bad_function_call.
    return [action] {
        if (action) {
            action();
        }
    };
}

} // namespace

// Occupancy other than vacant gets the occupied badge.
UnitRow::UnitRow(const RentalUnit& unit, bool showProperty, UnitRowActions actions, QWidget* parent)
    : PressableRow(parent)
    , m_unit(unit)
    , m_actions(std::move(actions))
    , m_label(new ElidedLabel(unit.label))
    , m_detail(new ElidedLabel)
    , m_rent(new QLabel(formatWholeRupees(unit.monthlyRent) + QStringLiteral("/mo")))
    , m_badge(
          new AppStatusBadge(unit.occupancy == UnitOccupancyStatus::vacant ? AppStatus::vacant : AppStatus::occupied))
    , m_menu(new PopupMenuButton(this))
{
    setObjectName(QStringLiteral("unitRow"));
    // Read from m_actions, since the `actions` parameter has already been moved from.
    setTapAction(run(m_actions.tap));

    m_label->setObjectName(QStringLiteral("unitRowLabel"));
    QFont labelFont = m_label->font();
    labelFont.setWeight(QFont::DemiBold);
    m_label->setFont(labelFont);
    // With showProperty a vacant unit of "Maple" reads "Maple • No active tenancy", without it
    // just "No active tenancy".
    const QString tenant = unit.tenantFullName.value_or(QStringLiteral("No active tenancy"));
    m_detail->setText(showProperty ? unit.propertyName + QStringLiteral(" • ") + tenant : tenant);
    m_detail->setObjectName(QStringLiteral("unitRowDetail"));
    m_detail->setProperty("role", "caption");

    m_rent->setObjectName(QStringLiteral("unitRowRent"));
    QFont rentFont = m_rent->font();
    rentFont.setWeight(QFont::DemiBold);
    m_rent->setFont(rentFont);
    m_rent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_menu->setObjectName(QStringLiteral("unitRowMenu"));
    // The five entries are added whether or not their action is set; one without an action does
    // nothing when chosen.
    m_menu->addItem(QStringLiteral("Edit"), run(m_actions.edit), QStringLiteral("unitEdit"));
    m_menu->addItem(QStringLiteral("Utilities"), run(m_actions.utilities), QStringLiteral("unitUtilities"));
    m_menu->addItem(QStringLiteral("Enter Meter Reading"), run(m_actions.meterReading),
                    QStringLiteral("unitMeterReading"));
    m_menu->addItem(QStringLiteral("Security Deposit"), run(m_actions.securityDeposit),
                    QStringLiteral("unitSecurityDeposit"));
    m_menu->addItem(QStringLiteral("Archive"), run(m_actions.archive), QStringLiteral("unitArchive"));

    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(m_label);
    text->addWidget(m_detail);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(4);
    figures->addWidget(m_rent, 0, Qt::AlignRight);
    figures->addWidget(m_badge, 0, Qt::AlignRight);
    // Installed on the row itself, this layout makes the widgets of the nested layouts children of
    // the row, which then owns them. Stretch 1 gives the spare width to the text column.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 8, 12);
    row->setSpacing(12);
    row->addLayout(text, 1);
    row->addLayout(figures);
    row->addWidget(m_menu, 0, Qt::AlignVCenter);
}
