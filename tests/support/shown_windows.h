#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QWidget>

#include <utility>

// Every window the application shows while this lives, told by its class and name, so that a test
// finds a widget shown before it had a parent (it shows as a window of its own) even if it is gone
// again at once. Pop-ups and tooltips are left out: they are windows by design.
class ShownWindows : public QObject {
public:
    ShownWindows() { QCoreApplication::instance()->installEventFilter(this); }
    ~ShownWindows() override { QCoreApplication::instance()->removeEventFilter(this); }

    // The windows shown other than `main`.
    QStringList besides(const QWidget* main) const
    {
        QStringList others;
        for (const auto& [window, name] : m_shown) {
            if (window != main)
                others << name;
        }
        return others;
    }

    void clear() { m_shown.clear(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = event->type() == QEvent::Show ? qobject_cast<QWidget*>(watched) : nullptr;
        if (widget && widget->isWindow() && widget->windowType() != Qt::Popup && widget->windowType() != Qt::ToolTip)
            m_shown.append({widget, QStringLiteral("%1 “%2”").arg(
                                        QString::fromLatin1(widget->metaObject()->className()), widget->objectName())});
        return QObject::eventFilter(watched, event);
    }

private:
    QList<std::pair<const QWidget*, QString>> m_shown;
};
