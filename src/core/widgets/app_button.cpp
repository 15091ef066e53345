#include "core/widgets/app_button.h"

#include "app/theme/app_colors.h"
#include "core/widgets/icons.h"
#include "core/widgets/spinner.h"

#include "core/widgets/elided_label.h"
#include <QKeyEvent>
#include <QMouseEvent>

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int kHeight = 48;
constexpr int kPaddingX = 20;
constexpr int kSymbolSize = 18;
constexpr int kSymbolGap = 8;
constexpr qreal kRadius = 8.0;
} // namespace

AppButton::AppButton(const QString& label, AppButtonVariant variant, QWidget* parent)
    : QAbstractButton(parent)
    , m_variant(variant)
    , m_spinner(new Spinner(kSpinnerSize, this))
{
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    QFont f = font();
    f.setWeight(QFont::DemiBold);
    setFont(f);
    m_spinner->hide();
    setEnabled(false);
    updateSizePolicy();
    setVariant(variant);
    connect(this, &QAbstractButton::clicked, this, &AppButton::onClicked);
}

void AppButton::setAction(std::function<void()> action)
{
    m_action = std::move(action);
    setEnabled(static_cast<bool>(m_action));
    update();
}

void AppButton::setVariant(AppButtonVariant variant)
{
    m_variant = variant;
    setProperty("variant", variant == AppButtonVariant::primary ? "primary" : "secondary");
    m_spinner->setColor(variant == AppButtonVariant::primary ? QColor(Qt::white) : color(AppColors::primary));
    update();
}

void AppButton::setSymbol(const QString& name)
{
    m_symbol = name;
    updateGeometry();
    update();
}

void AppButton::setFullWidth(bool fullWidth)
{
    m_fullWidth = fullWidth;
    updateSizePolicy();
}

void AppButton::setBusy(bool busy)
{
    if (m_busy == busy) {
        return;
    }
    m_busy = busy;
    setDown(false);
    m_spinner->setVisible(busy);
    setCursor(busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    update();
}

void AppButton::updateSizePolicy()
{
    setSizePolicy(m_fullWidth ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    updateGeometry();
}

QSize AppButton::sizeHint() const
{
    ensurePolished();
    int width = fontMetrics().horizontalAdvance(text()) + 2 * kPaddingX;
    if (!m_symbol.isEmpty()) {
        width += kSymbolSize + kSymbolGap;
    }
    return {qMax(width, 64), kHeight};
}

QSize AppButton::minimumSizeHint() const
{
    ensurePolished();
    int width = 2 * kPaddingX + fontMetrics().horizontalAdvance(QStringLiteral("…"));
    if (!m_symbol.isEmpty()) {
        width += kSymbolSize + kSymbolGap;
    }
    return {width, kHeight};
}

void AppButton::onClicked()
{
    if (m_busy || !m_action) {
        return;
    }
    // The action may delete the button (a dialog closing); keep a copy for the call.
    const std::function<void()> action = m_action;
    action();
}

void AppButton::mousePressEvent(QMouseEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void AppButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void AppButton::keyPressEvent(QKeyEvent* event)
{
    if (m_busy && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void AppButton::keyReleaseEvent(QKeyEvent* event)
{
    if (m_busy) {
        event->accept();
        return;
    }
    QAbstractButton::keyReleaseEvent(event);
}

void AppButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void AppButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void AppButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_spinner->move((width() - kSpinnerSize) / 2, (height() - kSpinnerSize) / 2);
}

void AppButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(frame, kRadius, kRadius);

    const bool enabled = isEnabled();
    const bool active = enabled && !m_busy;
    QColor labelColor;
    if (m_variant == AppButtonVariant::primary) {
        QColor fill = color(AppColors::primary);
        if (!enabled) {
            fill.setAlphaF(0.4);
        } else if (active && isDown()) {
            fill = fill.darker(125);
        } else if (active && m_hovered) {
            fill = fill.darker(110);
        }
        p.fillPath(path, fill);
        labelColor = Qt::white;
    } else {
        QColor fill = Qt::white;
        if (active && isDown()) {
            fill = color(StatusColors::primary.panel);
        } else if (active && m_hovered) {
            fill = color(AppColors::fieldFill);
        }
        p.fillPath(path, fill);
        p.setPen(QPen(color(AppColors::border), 1));
        p.drawPath(path);
        labelColor = enabled ? color(AppColors::ink) : color(AppColors::faint);
    }
    if (hasFocus() && active) {
        p.setPen(QPen(color(m_variant == AppButtonVariant::primary ? AppColors::navy : AppColors::primary), 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius, kRadius);
    }
    if (m_busy) {
        return; // the spinner stands in for the label
    }

    const int available = width() - 2 * kPaddingX;
    const int symbolSpace = m_symbol.isEmpty() ? 0 : kSymbolSize + kSymbolGap;
    const QString label = elideToWidth(fontMetrics(), text(), available - symbolSpace);
    const int contentWidth = symbolSpace + fontMetrics().horizontalAdvance(label);
    int x = (width() - contentWidth) / 2;
    if (!m_symbol.isEmpty()) {
        Icons::paint(p, QRectF(x, (height() - kSymbolSize) / 2.0, kSymbolSize, kSymbolSize), m_symbol, labelColor);
        x += symbolSpace;
    }
    p.setPen(labelColor);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft, label);
}
