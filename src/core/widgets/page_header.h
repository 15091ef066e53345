#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

// A destination page's title: bold, 1.7 times the usual size, in ink (object name "pageTitle").
QLabel* pageTitleLabel(const QString& text);

// The head of a destination page: the page title over a muted line, with room at the right for the
// page's actions. Without `showTitle` (the title shows elsewhere) it is the muted line alone.
class PageHeader : public QWidget {
    Q_OBJECT
public:
    PageHeader(const QString& title, const QString& subtitle, bool showTitle = true, QWidget* parent = nullptr);

    // Adds a widget to the actions at the right.
    void addAction(QWidget* action);

    // None without `showTitle`.
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    QHBoxLayout* m_actions;
};
