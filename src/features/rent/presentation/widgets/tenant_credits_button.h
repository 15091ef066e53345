#pragma once

#include <QPushButton>

class QLabel;

// "Tenant Credits" of the rent overview: an outlined button with a volunteer symbol and the text,
// followed by a small blue pill with the number of active credits while that is above 0.
class TenantCreditsButton : public QPushButton {
    Q_OBJECT
public:
    explicit TenantCreditsButton(QWidget* parent = nullptr);

    void setActiveCredits(int count);
    bool isPillShown() const;
    QString pillText() const;

    QSize sizeHint() const override;

private:
    QLabel* m_pill;
};
