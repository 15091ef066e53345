#pragma once

#include "core/widgets/app_card.h"

#include <functional>

class AppButton;
class QLabel;

// A page's load error: a card with an amber error symbol, the centred message and a primary
// "Retry" button (left out when there is no retry action).
class ErrorStateCard : public AppCard {
    Q_OBJECT
public:
    explicit ErrorStateCard(const QString& message = {}, std::function<void()> retry = {}, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    void setRetryAction(std::function<void()> retry);
    AppButton* retryButton() const { return m_retry; }

private:
    QLabel* m_message;
    AppButton* m_retry;
};
