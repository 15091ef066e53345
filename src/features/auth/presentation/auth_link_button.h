#pragma once

#include "core/widgets/text_button.h"

class QLabel;

// A text link of the signed-out pages: an optional lead-in ("Don't have an account? ") followed by
// the link's words in semi-bold, in the primary colour (faint while disabled).
class AuthLinkButton : public TextButton {
    Q_OBJECT
public:
    AuthLinkButton(const QString& leadIn, const QString& link, QWidget* parent = nullptr);

    // The whole text as read: lead-in and link.
    QString fullText() const { return m_leadIn + m_link; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void render();

    QString m_leadIn;
    QString m_link;
    QLabel* m_label;
};
