#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;

// The bar at the top of a pushed page: a back button that closes the page, the title, and icon
// actions on the right, each with its tooltip.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // An icon button (a symbol of the icon font) at the right end, before earlier ones' right.
    QToolButton* addAction(const QString& symbol, const QString& toolTip, std::function<void()> action);

    QToolButton* backButton() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void goBack();

    QToolButton* m_back;
    QLabel* m_title;
    QHBoxLayout* m_row;
};
