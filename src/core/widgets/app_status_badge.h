#pragma once

#include "app/theme/app_colors.h"

#include <QWidget>

// The badge styles, each with its default text and colour family.
enum class AppStatus { paid, occupied, partial, dueSoon, overdue, active, pending, vacant };

// "PAID", "OCCUPIED", "PARTIAL", "DUE SOON", "OVERDUE", "ACTIVE", "PENDING", "VACANT".
QString appStatusDefaultText(AppStatus status);
const StatusColorFamily& appStatusFamily(AppStatus status);

// The shared status badge: a pill in the status's panel colour and border with a 6-pixel dot and
// the text semi-bold in the family's text colour, on one line cut with an ellipsis. The text is the
// given one, else the status's default; a given text keeps its case.
class AppStatusBadge : public QWidget {
    Q_OBJECT
public:
    explicit AppStatusBadge(AppStatus status, const QString& text = {}, QWidget* parent = nullptr);

    void setStatus(AppStatus status, const QString& text = {});
    AppStatus status() const { return m_status; }
    QString text() const;
    QColor textColor() const { return appStatusFamily(m_status).textColor(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    AppStatus m_status;
    QString m_text;
};
