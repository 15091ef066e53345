#pragma once

#include "core/widgets/measured_label.h"

#include <QFontMetrics>

// The text, or the text cut with an ellipsis when it is wider than `width`. (QFontMetrics::elidedText
// alone cuts texts that fit exactly.)
QString elideToWidth(const QFontMetrics& metrics, const QString& text, int width);

// A one-line label that cuts its text with an ellipsis when it is too narrow; text() stays whole.
class ElidedLabel : public MeasuredLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);

    // The text as painted at the current width.
    QString shownText() const;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
