#pragma once

#include "core/widgets/app_card.h"

#include <functional>

class AppButton;
class QLabel;

// A page's invitation when it has nothing yet ("Your first property starts here."): a card with a
// symbol, a title, an optional line of text and one primary button with a plus symbol.
class EmptyActionCard : public AppCard {
    Q_OBJECT
public:
    EmptyActionCard(const QString& symbol, const QString& title, const QString& text, const QString& buttonLabel,
                    std::function<void()> action, QWidget* parent = nullptr);

    QString title() const;
    QString text() const;
    AppButton* button() const { return m_button; }

private:
    QLabel* m_title;
    QLabel* m_text;
    AppButton* m_button;
};
