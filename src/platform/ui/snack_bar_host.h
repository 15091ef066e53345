#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

// The action of a lasting notice. It runs only while `context` exists and, when the context is a
// route, while that route is still shown: a notice can outlive the page that raised it.
struct SnackAction {
    QString label;
    QPointer<QObject> context;
    std::function<void()> run;
};

// The window's snack bar: a floating navy bar at the bottom centre, one notice at a time, further
// notices queued in order. A notice without an action disappears after 4 seconds; one with an
// action stays until it is taken or closed with its close button.
class SnackBarHost : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultAutoHideMs = 4000;

    explicit SnackBarHost(QWidget* parent = nullptr);

    // The snack bar of the window that holds `widget`; nullptr when it is in none.
    static SnackBarHost* of(const QWidget* widget);

    void showMessage(const QString& text, std::optional<SnackAction> action = std::nullopt);

    // Hides the shown notice and shows the next queued one.
    void dismissCurrent();

    bool isShowingMessage() const { return m_current.has_value(); }
    QString currentText() const;
    int queuedCount() const { return static_cast<int>(m_queue.size()); }

    // How long a notice without an action stays (tests shorten it).
    void setAutoHideMs(int ms) { m_autoHideMs = ms; }
    int autoHideMs() const { return m_autoHideMs; }

    // Positions the bar in the window's area (called by the window on resize).
    void place(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Notice {
        QString text;
        std::optional<SnackAction> action;
    };

    void showNext();
    void takeAction();

    std::deque<Notice> m_queue;
    std::optional<Notice> m_current;
    int m_autoHideMs = kDefaultAutoHideMs;
    QRect m_area;
    QLabel* m_text;
    QPushButton* m_action;
    QToolButton* m_close;
    QTimer* m_timer;
};
