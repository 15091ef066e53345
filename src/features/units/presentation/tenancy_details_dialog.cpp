#include "features/units/presentation/tenancy_details_dialog.h"

#include "core/utils/currency_format.h"
#include "core/widgets/form_error_label.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/dialog_submission.h"
#include "platform/ui/show_overlay.h"
#include "production/repositories/tenancy_failure.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// A caption over its value.
QWidget* captioned(const QString& caption, const QString& value, const QString& valueName)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* label = new QLabel(caption);
    label->setProperty("role", "caption");
    auto* text = new QLabel(value);
    text->setObjectName(valueName);
    text->setWordWrap(true);
    QFont font = text->font();
    font.setWeight(QFont::DemiBold);
    text->setFont(font);
    column->addWidget(label);
    column->addWidget(text);
    return block;
}

} // namespace

TenancyDetailsDialog::TenancyDetailsDialog(TenancyEndSubmit onEnd, QDate startDate, RentalUnit unit, QWidget* parent)
    : AppDialog(QStringLiteral("Current tenancy"), 380, parent)
    , m_onEnd(std::move(onEnd))
    , m_startDate(startDate)
    , m_unit(std::move(unit))
    , m_moveOutDate(QDateTime::currentDateTime())
    , m_formError(new FormErrorLabel)
    , m_view(new QWidget)
    , m_confirm(new QWidget)
    , m_moveOutField(new DatePickerField(QStringLiteral("Move-out date"), m_moveOutDate.date()))
{
    setObjectName(QStringLiteral("tenancyDetailsDialog"));
    contentLayout()->addWidget(m_formError);

    auto* view = new QVBoxLayout(m_view);
    view->setContentsMargins(0, 0, 0, 0);
    view->setSpacing(16);
    view->addWidget(captioned(QStringLiteral("Tenant"), m_unit.tenantFullName.value_or(QStringLiteral("Unknown")),
                              QStringLiteral("tenancyTenantName")));
    view->addWidget(captioned(QStringLiteral("Agreed rent"),
                              formatInr(static_cast<double>(m_unit.monthlyRent)) + QStringLiteral("/mo"),
                              QStringLiteral("tenancyAgreedRent")));
    contentLayout()->addWidget(m_view);

    auto* confirm = new QVBoxLayout(m_confirm);
    confirm->setContentsMargins(0, 0, 0, 0);
    confirm->setSpacing(16);
    auto* text = new QLabel(QStringLiteral("This will make ") + m_unit.label +
                            QStringLiteral(" vacant. The tenancy's history is preserved, never deleted."));
    text->setObjectName(QStringLiteral("endTenancyText"));
    text->setWordWrap(true);
    confirm->addWidget(text);
    m_moveOutField->setObjectName(QStringLiteral("moveOutDateField"));
    m_moveOutField->setFirstDate(m_startDate);
    m_moveOutField->setOnChanged([this](QDate picked) {
        m_moveOutDate = QDateTime(picked, QTime(0, 0));
        m_moveOutField->setDate(picked);
    });
    confirm->addWidget(m_moveOutField);
    contentLayout()->addWidget(m_confirm);

    QPushButton* close = addCancelAction(QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("closeButton"));
    AppButton* toConfirm = addAction(QStringLiteral("End tenancy"), [this] { setConfirming(true); },
                                     AppButtonVariant::primary);
    toConfirm->setObjectName(QStringLiteral("endTenancyButton"));
    QPushButton* back = addTextAction(QStringLiteral("Back"), [this] { setConfirming(false); });
    back->setObjectName(QStringLiteral("backButton"));
    AppButton* end = addSubmitAction(QStringLiteral("End tenancy"), [this] { confirmEnd(); });
    end->setObjectName(QStringLiteral("confirmEndButton"));
    m_viewActions = {close, toConfirm};
    m_confirmActions = {back, end};

    connect(this, &Overlay::submittingChanged, this, &TenancyDetailsDialog::onSubmittingChanged);
    setConfirming(false);
}

Completer<bool> TenancyDetailsDialog::show(QWidget* context, TenancyEndSubmit onEnd, QDate startDate, RentalUnit unit)
{
    return showOverlayOver<bool>(context,
        std::make_unique<TenancyDetailsDialog>(std::move(onEnd), startDate, std::move(unit)));
}

void TenancyDetailsDialog::setConfirming(bool confirming)
{
    m_confirming = confirming;
    setTitle(confirming ? QStringLiteral("End tenancy?") : QStringLiteral("Current tenancy"));
    m_view->setVisible(!confirming);
    m_confirm->setVisible(confirming);
    for (QWidget* action : std::as_const(m_viewActions)) {
        action->setVisible(!confirming);
    }
    for (QWidget* action : std::as_const(m_confirmActions)) {
        action->setVisible(confirming);
    }
}

void TenancyDetailsDialog::onSubmittingChanged(bool submitting)
{
    m_moveOutField->setEnabled(!submitting);
}

QCoro::Task<void> TenancyDetailsDialog::confirmEnd()
{
    if (isSubmitting()) {
        co_return;
    }
    if (m_moveOutDate < QDateTime(m_startDate, QTime(0, 0))) {
        m_formError->setMessage(QString::fromUtf8(kBeforeStartMessage));
        co_return;
    }
    m_formError->setMessage({});
    if (!m_onEnd) {
        co_return;
    }
    const QDateTime moveOut = m_moveOutDate;
    const auto onSubmit = m_onEnd;
    const auto call = [onSubmit, moveOut] { return onSubmit(moveOut); };
    const std::function<void(const QString&)> showFailure = showFailureIn(m_formError);
    const QString fallback = QString::fromUtf8(kEndFailedMessage);
    co_await submitThenClose<TenancyFailure>(this, call, showFailure, fallback);
}
