#pragma once

#include "platform/ui/app_dialog.h"

// A yes/no question. The cancel action closes it with false, the confirm action with true;
// Escape or a click outside close it without a result.
class ConfirmDialog : public AppDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& text, const QString& cancelLabel, const QString& confirmLabel,
                  AppButtonVariant confirmVariant = AppButtonVariant::primary, QWidget* parent = nullptr);

    QString text() const;

private:
    QLabel* m_text;
};
