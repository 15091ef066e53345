#include "core/widgets/page_text.h"

#include "app/theme/app_colors.h"
#include "core/widgets/measured_label.h"

#include <QFrame>
#include <QHBoxLayout>

QLabel* pageLabel(const QString& text, const QString& objectName, QRgb rgba, QFont::Weight weight, qreal scale)
{
    auto* label = new MeasuredLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    setTextColor(label, rgba);
    QFont font = label->font();
    font.setWeight(weight);
    if (scale != 1.0)
        font.setPointSizeF(font.pointSizeF() * scale);
    label->setFont(font);
    return label;
}

QWidget* labelledAmountRow(const QString& objectName, QLabel* label, QLabel* amount)
{
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    amount->setWordWrap(false);
    layout->addWidget(label, 1);
    layout->addWidget(amount, 0);
    return row;
}

void setTextColor(QWidget* widget, QRgb rgba)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color(rgba));
    widget->setPalette(palette);
}

QFrame* dividerLine()
{
    auto* line = new QFrame;
    line->setObjectName(QStringLiteral("divider"));
    line->setFrameShape(QFrame::NoFrame);
    line->setFixedHeight(1);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    palette.setColor(QPalette::Window, color(AppColors::border));
    line->setPalette(palette);
    return line;
}
