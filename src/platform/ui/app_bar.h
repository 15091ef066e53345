#pragma once

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QToolButton;
class Route;

// The bar at the top of a pushed page: a back button that closes the page, the title, and icon
// actions on the right, each with its tooltip. While the page saves (Route::isSubmitting) the back
// button is disabled, so the page stays until its save has reached the opener.
class AppBar : public QWidget {
    Q_OBJECT
public:
    explicit AppBar(const QString& title, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;

    // An icon button (a symbol of the icon font) at the right end, before earlier ones' right. Tab
    // reaches it right after the bar's earlier buttons, however late it is added.
    QToolButton* addAction(const QString& symbol, const QString& toolTip, std::function<void()> action);

    QToolButton* backButton() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    Route* route() const;
    void followRoute();
    void goBack();

    QToolButton* m_back;
    QToolButton* m_lastButton;
    QLabel* m_title;
    QHBoxLayout* m_row;
    QMetaObject::Connection m_routeSubmitting;
};
