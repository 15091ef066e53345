#pragma once

#include <QWidget>

class AppCard;
class QLabel;
class QVBoxLayout;

// A panel with a symbol left of the wrapped message, in one of the palette's status families.
class AuthBanner : public QWidget {
    Q_OBJECT
public:
    QString message() const;

protected:
    AuthBanner(const QString& message, const QString& symbol, QRgb textColor, QRgb panelColor, QRgb borderColor,
               QWidget* parent);
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_message;
    QRgb m_panel;
    QRgb m_border;
};

// A failure reported by the server: red text and an error symbol on a pale red panel.
class AuthErrorBanner : public AuthBanner {
    Q_OBJECT
public:
    explicit AuthErrorBanner(const QString& message, QWidget* parent = nullptr);
};

// A hint or notice: green text and an opened-letter symbol on a pale green panel.
class AuthInfoBanner : public AuthBanner {
    Q_OBJECT
public:
    explicit AuthInfoBanner(const QString& message, QWidget* parent = nullptr);
};

// The frame of every page shown while no workspace is open: on the page background, a centred,
// scrolling column at most 400 pixels wide with the wordmark, the banner (if any) and a card that
// holds the title, the subtitle and the page's body.
class AuthLayout : public QWidget {
    Q_OBJECT
public:
    AuthLayout(const QString& title, const QString& subtitle, QWidget* parent = nullptr);

    // The page's fields and buttons go here.
    QVBoxLayout* bodyLayout() const { return m_body; }

    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;

    // Shows an error banner with `error` when it is not empty, else an information banner with
    // `info` when that is not empty, else none.
    void setBanners(const QString& error, const QString& info = {});
    AuthBanner* banner() const { return m_banner; }

    static constexpr int kMaxWidth = 400;

private:
    QVBoxLayout* m_column;
    QLabel* m_title;
    QLabel* m_subtitle;
    QVBoxLayout* m_body;
    AuthBanner* m_banner = nullptr;
};
