#include "platform/ui/archive_confirm_dialog.h"

ArchiveConfirmDialog::ArchiveConfirmDialog(const QString& kind, const QString& name, QWidget* parent)
    : ConfirmDialog(QStringLiteral("Archive this %1?").arg(kind),
                    QLatin1Char('"') + name +
                        QStringLiteral("\" will be removed from your active list. Nothing is deleted — it can be "
                                       "reviewed later."),
                    QStringLiteral("Cancel"), QStringLiteral("Archive"), AppButtonVariant::secondary, parent)
{
}
