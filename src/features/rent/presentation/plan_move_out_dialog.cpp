#include "features/rent/presentation/plan_move_out_dialog.h"

#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/show_overlay.h"

#include <QVBoxLayout>

PlanMoveOutDialog::PlanMoveOutDialog(QDateTime now, QWidget* parent)
    : AppDialog(QStringLiteral("Plan move-out"), 360, parent)
    , m_date(std::move(now))
{
    setObjectName(QStringLiteral("planMoveOutDialog"));
    m_field = new DatePickerField(QStringLiteral("Planned move-out date"), m_date.date());
    m_field->setObjectName(QStringLiteral("plannedMoveOutDate"));
    m_field->setOnChanged([this](QDate picked) {
        m_date = picked.startOfDay();
        m_field->setDate(picked);
    });
    contentLayout()->addWidget(m_field);

    m_clear = addTextAction(QStringLiteral("Clear plan"), [this] {
        closeWith(PlanMoveOutChoice{PlanMoveOutChoice::Action::clear, {}});
    });
    addCancelAction();
    m_save = addAction(
        QStringLiteral("Save"),
        [this] {
            closeWith(PlanMoveOutChoice{PlanMoveOutChoice::Action::save, m_date});
        },
        AppButtonVariant::primary);
}

Completer<PlanMoveOutChoice> PlanMoveOutDialog::show(QWidget* context)
{
    return showOverlayOver<PlanMoveOutChoice>(context, std::make_unique<PlanMoveOutDialog>());
}
