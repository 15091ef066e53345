#include "core/widgets/accessible_texts.h"

#include "core/widgets/accessible_press.h"
#include "core/widgets/app_status_badge.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>

namespace {

bool isControl(const QWidget* widget)
{
    return qobject_cast<const QAbstractButton*>(widget) || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget) || dynamic_cast<const AccessiblePress*>(widget);
}

QString labelText(const QLabel* label)
{
    const QString text = label->textFormat() == Qt::PlainText || !Qt::mightBeRichText(label->text())
                             ? label->text()
                             : QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    return text.simplified();
}

void collectTexts(const QWidget* widget, QStringList& texts)
{
    for (const QObject* child : widget->children()) {
        const auto* w = qobject_cast<const QWidget*>(child);
        if (!w || w->isHidden() || w->isWindow() || isControl(w))
            continue;
        QString text;
        if (const auto* label = qobject_cast<const QLabel*>(w))
            text = labelText(label);
        else if (const auto* badge = qobject_cast<const AppStatusBadge*>(w))
            text = badge->text();
        if (!text.isEmpty())
            texts << text;
        collectTexts(w, texts);
    }
}

} // namespace

QStringList shownTexts(const QWidget* widget)
{
    QStringList texts;
    collectTexts(widget, texts);
    return texts;
}

QString nameByShownTexts(const QWidget* widget)
{
    QStringList texts;
    if (!widget->accessibleName().isEmpty())
        texts << widget->accessibleName();
    collectTexts(widget, texts);
    texts.removeDuplicates();
    return texts.join(QStringLiteral(", "));
}
