#include "platform/ui/confirm_dialog.h"

#include "app/theme/app_colors.h"

#include <QLabel>
#include <QVBoxLayout>

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& cancelLabel,
                             const QString& confirmLabel, AppButtonVariant confirmVariant, QWidget* parent)
    : AppDialog(title, 400, parent)
    , m_text(new QLabel(text))
{
    m_text->setObjectName(QStringLiteral("confirmText"));
    m_text->setWordWrap(true);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, color(AppColors::muted));
    m_text->setPalette(pal);
    contentLayout()->addWidget(m_text);
    addTextAction(cancelLabel, [this] { closeWith(false); })->setObjectName(QStringLiteral("confirmCancel"));
    addAction(
        confirmLabel, [this] { closeWith(true); }, confirmVariant)
        ->setObjectName(QStringLiteral("confirmAccept"));
}

QString ConfirmDialog::text() const
{
    return m_text->text();
}
