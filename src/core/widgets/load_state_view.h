#pragma once

#include <QStackedWidget>

#include <functional>

class AppEmptyState;
class ErrorStateCard;
class Spinner;

// What a page shows for its load status: a centred spinner while loading, an error card with
// "Retry", an empty state, or the page's content.
class LoadStateView : public QStackedWidget {
    Q_OBJECT
public:
    enum class State { loading, error, empty, content };

    explicit LoadStateView(QWidget* parent = nullptr);

    // The content shown in the content state; the view owns it.
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    void setRetryAction(std::function<void()> retry);

    void showLoading();
    void showError(const QString& message);
    void showEmpty(const QString& symbol, const QString& message);
    void showContent();

    State state() const { return m_state; }

    // The size of what is shown, not of the largest state: a list of one row is as tall as that row,
    // however tall the error card would be.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    ErrorStateCard* errorCard() const { return m_error; }
    AppEmptyState* emptyState() const { return m_empty; }

private:
    void showPage(QWidget* page);

    State m_state = State::loading;
    QWidget* m_loading;
    ErrorStateCard* m_error;
    QWidget* m_emptyPage;
    AppEmptyState* m_empty = nullptr;
    QWidget* m_content = nullptr;
};
