#include "platform/ui/snack_bar_host.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"
#include "platform/ui/route.h"
#include "platform/ui/window_layers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace {
constexpr int kSnackBarMargin = 24;
constexpr int kMaxWidth = 640;
constexpr int kMinWidth = 288;
} // namespace

SnackBarHost::SnackBarHost(QWidget* parent)
    : QWidget(parent)
    , m_text(new QLabel(this))
    , m_action(new QPushButton(this))
    , m_close(new QToolButton(this))
    , m_timer(new QTimer(this))
{
    setObjectName(QStringLiteral("snackBar"));
    m_text->setObjectName(QStringLiteral("snackBarText"));
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: white;"));
    m_action->setObjectName(QStringLiteral("snackBarAction"));
    m_action->setCursor(Qt::PointingHandCursor);
    m_action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                           " font-weight: 600; padding: 6px 8px; }"
                                           "QPushButton:hover { background: rgba(255, 255, 255, 0.08);"
                                           " border-radius: 6px; }")
                                .arg(QColor::fromRgba(AppColors::snackAction).name()));
    m_close->setObjectName(QStringLiteral("snackBarClose"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(m_close->toolTip());
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setIcon(Icons::icon(QStringLiteral("close"), Qt::white));
    m_close->setIconSize(QSize(18, 18));
    m_close->setStyleSheet(QStringLiteral("QToolButton { background: transparent; border: none; padding: 4px; }"
                                          "QToolButton:hover { background: rgba(255, 255, 255, 0.08);"
                                          " border-radius: 6px; }"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 8, 8);
    row->setSpacing(8);
    row->addWidget(m_text, 1);
    row->addWidget(m_action);
    row->addWidget(m_close);

    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBarHost::dismissCurrent);
    connect(m_action, &QPushButton::clicked, this, &SnackBarHost::takeAction);
    connect(m_close, &QToolButton::clicked, this, &SnackBarHost::dismissCurrent);
    hide();
}

SnackBarHost* SnackBarHost::of(const QWidget* widget)
{
    WindowLayers* layers = WindowLayers::of(widget);
    return layers ? layers->snackBars() : nullptr;
}

void SnackBarHost::showMessage(const QString& text, std::optional<SnackAction> action)
{
    m_queue.push_back(Notice{text, std::move(action)});
    if (!m_current) {
        showNext();
    }
}

QString SnackBarHost::currentText() const
{
    return m_current ? m_current->text : QString();
}

void SnackBarHost::dismissCurrent()
{
    m_timer->stop();
    m_current.reset();
    hide();
    showNext();
}

void SnackBarHost::showNext()
{
    if (m_queue.empty()) {
        return;
    }
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    m_text->setText(m_current->text);
    const bool hasAction = m_current->action.has_value();
    m_action->setVisible(hasAction);
    m_close->setVisible(hasAction);
    if (hasAction) {
        m_action->setText(m_current->action->label);
    } else {
        m_timer->start(m_autoHideMs);
    }
    place(m_area);
    show();
    raise();
    if (QWidget* p = parentWidget()) {
        // the overlays stay above the snack bar
        const QList<QWidget*> siblings = p->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        for (QWidget* sibling : siblings) {
            if (sibling->inherits("OverlayHost")) {
                sibling->raise();
            }
        }
    }
}

void SnackBarHost::takeAction()
{
    if (!m_current || !m_current->action) {
        return;
    }
    const SnackAction action = *m_current->action;
    dismissCurrent();
    if (!action.context || !action.run) {
        return;
    }
    if (auto* route = qobject_cast<Route*>(action.context.data()); route && !route->isShown()) {
        return;
    }
    action.run();
}

void SnackBarHost::place(const QRect& area)
{
    m_area = area;
    if (area.isEmpty()) {
        return;
    }
    const int available = qMax(0, area.width() - 2 * kSnackBarMargin);
    // as wide as the text on one line needs, within the bar's limits; longer texts wrap
    int wanted = m_text->fontMetrics().horizontalAdvance(m_text->text()) + 16 + 8 + 2;
    if (m_current && m_current->action) {
        wanted += m_action->sizeHint().width() + m_close->sizeHint().width() + 16;
    } else {
        wanted += 8;
    }
    const int w = qMin(available, qBound(kMinWidth, wanted, kMaxWidth));
    const int h = layout() && layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    setGeometry(area.x() + (area.width() - w) / 2, area.bottom() - kSnackBarMargin - h + 1, w, h);
}

void SnackBarHost::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 8, 8);
    p.fillPath(path, QColor::fromRgba(AppColors::navy));
}
