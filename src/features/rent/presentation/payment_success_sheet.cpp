#include "features/rent/presentation/payment_success_sheet.h"

#include "app/theme/app_colors.h"
#include "core/utils/money_format.h"
#include "core/widgets/app_button.h"
#include "core/widgets/icons.h"
#include "core/widgets/text_button.h"
#include "platform/ui/show_overlay.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

PaymentSuccessSheet::PaymentSuccessSheet(qint64 amountMinorUnits, QWidget* parent)
    : BottomSheet(parent)
    , m_message(new QLabel(QStringLiteral("Payment received — ") + formatRupeesWithPaise(amountMinorUnits)))
    , m_viewReceipt(new AppButton(QStringLiteral("View Receipt"), AppButtonVariant::primary))
    , m_done(new TextButton(QStringLiteral("Done")))
{
    setObjectName(QStringLiteral("paymentSuccessSheet"));
    auto* check = new QLabel;
    check->setObjectName(QStringLiteral("successIcon"));
    check->setPixmap(Icons::pixmap(QStringLiteral("check_circle"), color(AppColors::success), 28, devicePixelRatioF()));
    check->setFixedSize(28, 28);

    m_message->setObjectName(QStringLiteral("successMessage"));
    QFont strong = m_message->font();
    strong.setPointSizeF(strong.pointSizeF() * 1.2);
    strong.setWeight(QFont::DemiBold);
    m_message->setFont(strong);
    QPalette pal = m_message->palette();
    pal.setColor(QPalette::WindowText, color(AppColors::ink));
    m_message->setPalette(pal);

    auto* headline = new QHBoxLayout;
    headline->setSpacing(10);
    headline->addStretch(1);
    headline->addWidget(check);
    headline->addWidget(m_message);
    headline->addStretch(1);

    m_viewReceipt->setObjectName(QStringLiteral("viewReceiptButton"));
    m_viewReceipt->setFullWidth(true);
    m_viewReceipt->setAction([this] { closeWith(PaymentSuccessAction::viewReceipt); });
    m_done->setObjectName(QStringLiteral("doneButton"));
    connect(m_done, &QPushButton::clicked, this, [this] { closeWith(PaymentSuccessAction::done); });

    contentLayout()->addLayout(headline);
    contentLayout()->addSpacing(8);
    contentLayout()->addWidget(m_viewReceipt);
    contentLayout()->addWidget(m_done);
}

Completer<PaymentSuccessAction> PaymentSuccessSheet::show(QWidget* context, qint64 amountMinorUnits)
{
    return showOverlayOver<PaymentSuccessAction>(context, std::make_unique<PaymentSuccessSheet>(amountMinorUnits));
}

QString PaymentSuccessSheet::message() const
{
    return m_message->text();
}
