#pragma once

#include <QWidget>

class QLabel;

// Shown inside lists and cards when there is nothing to show: a 30-pixel symbol in the faint
// colour above the message, muted and centred, with generous space above and below.
class AppEmptyState : public QWidget {
    Q_OBJECT
public:
    AppEmptyState(const QString& symbol, const QString& message, QWidget* parent = nullptr);

    void setMessage(const QString& message);
    QString message() const;
    QString symbol() const { return m_symbol; }

private:
    QString m_symbol;
    QLabel* m_icon;
    QLabel* m_message;
};
