#include "features/rent/presentation/late_fee_waive_dialog.h"

#include "core/widgets/app_text_field.h"
#include "platform/ui/show_overlay.h"

#include <QLineEdit>

#include <QVBoxLayout>

LateFeeWaiveDialog::LateFeeWaiveDialog(QWidget* parent)
    : AppDialog(QStringLiteral("Waive this late fee"), 400, parent)
    , m_reason(new AppTextField)
{
    setObjectName(QStringLiteral("lateFeeWaiveDialog"));
    m_reason->setObjectName(QStringLiteral("reasonField"));
    m_reason->setHint(QStringLiteral("Reason"));
    contentLayout()->addWidget(m_reason);
    contentLayout()->addStretch(1);
    setInitialFocus(m_reason->lineEdit());

    addCancelAction()->setObjectName(QStringLiteral("cancelButton"));
    m_waive = addAction(
        QStringLiteral("Waive"), [this] { closeWith(m_reason->text()); }, AppButtonVariant::primary);
    m_waive->setObjectName(QStringLiteral("waiveButton"));
}

Completer<QString> LateFeeWaiveDialog::show(QWidget* context)
{
    return showOverlayOver<QString>(context, std::make_unique<LateFeeWaiveDialog>());
}
