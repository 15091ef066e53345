#include "platform/ui/app_bar.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"
#include "platform/ui/route.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace {

QToolButton* iconButton(const QString& symbol, const QString& toolTip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setProperty("variant", "icon");
    button->setIcon(Icons::icon(symbol, color(AppColors::ink)));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(toolTip);
    button->setAccessibleName(toolTip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

} // namespace

AppBar::AppBar(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_back(iconButton(QStringLiteral("arrow_back"), QStringLiteral("Back"), this))
    , m_lastButton(m_back)
    , m_title(new QLabel(title, this))
    , m_row(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("appBar"));
    m_back->setObjectName(QStringLiteral("appBarBack"));
    m_title->setObjectName(QStringLiteral("appBarTitle"));
    QFont f = m_title->font();
    f.setPointSizeF(f.pointSizeF() * 1.3);
    f.setWeight(QFont::DemiBold);
    m_title->setFont(f);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    setFixedHeight(64);
    m_row->setContentsMargins(12, 8, 16, 8);
    m_row->setSpacing(4);
    m_row->addWidget(m_back);
    m_row->addSpacing(8);
    m_row->addWidget(m_title, 1);
    connect(m_back, &QToolButton::clicked, this, &AppBar::goBack);
    followRoute();
}

Route* AppBar::route() const
{
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (auto* route = qobject_cast<Route*>(w)) {
            return route;
        }
    }
    return nullptr;
}

bool AppBar::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange) {
        followRoute();
    }
    return QWidget::event(event);
}

void AppBar::followRoute()
{
    disconnect(m_routeSubmitting);
    Route* page = route();
    m_back->setEnabled(!page || !page->isSubmitting());
    if (page) {
        m_routeSubmitting = connect(page, &Route::submittingChanged, m_back,
                                    [back = m_back](bool submitting) { back->setEnabled(!submitting); });
    }
}

void AppBar::setTitle(const QString& title)
{
    m_title->setText(title);
}

QString AppBar::title() const
{
    return m_title->text();
}

QToolButton* AppBar::addAction(const QString& symbol, const QString& toolTip, std::function<void()> action)
{
    QToolButton* button = iconButton(symbol, toolTip, this);
    connect(button, &QToolButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    m_row->addWidget(button);
    // A page may add its actions after its body has joined the page: without this they would come
    // after the body in the tab order.
    setTabOrder(m_lastButton, button);
    m_lastButton = button;
    return button;
}

void AppBar::goBack()
{
    Route* page = route();
    if (page && !page->isSubmitting()) {
        page->dismiss();
    }
}

void AppBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.fillRect(QRect(0, height() - 1, width(), 1), color(AppColors::border));
}
