#include "features/units/presentation/widgets/date_picker_field.h"

#include "app/theme/app_colors.h"
#include "core/widgets/field_frame.h"
#include "core/widgets/icons.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/route.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

DatePickerField::DatePickerField(const QString& label, QDate date, std::function<void(QDate)> onChanged,
                                 QDate firstDate, QDate lastDate, QWidget* parent)
    : QWidget(parent)
    , m_caption(new QLabel(label, this))
    , m_frame(new FieldFrame(this))
    , m_value(new QLabel(m_frame))
    , m_icon(new QLabel(m_frame))
    , m_first(firstDate)
    , m_last(lastDate)
    , m_onChanged(std::move(onChanged))
{
    m_caption->setObjectName(QStringLiteral("dateFieldLabel"));
    // An empty label takes no room: the field stands where the page put its own caption.
    m_caption->setVisible(!label.isEmpty());
    m_caption->setProperty("role", "caption");
    QFont small = m_caption->font();
    small.setPointSizeF(small.pointSizeF() * 0.88);
    m_caption->setFont(small);
    m_value->setObjectName(QStringLiteral("dateFieldValue"));
    m_icon->setFixedSize(20, 20);

    auto* row = new QHBoxLayout(m_frame);
    row->setContentsMargins(14, 0, 12, 0);
    row->addWidget(m_value, 1);
    row->addWidget(m_icon);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(m_caption);
    column->addWidget(m_frame);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    m_frame->installEventFilter(this);
    setDate(date);
    updateLook();
}

void DatePickerField::setDate(QDate date)
{
    m_date = date;
    m_value->setText(formatDate(date));
}

QDate DatePickerField::firstDate() const
{
    return m_first.isValid() ? m_first : DatePickerDialog::defaultFirstDate();
}

QDate DatePickerField::lastDate() const
{
    return m_last.isValid() ? m_last : DatePickerDialog::defaultLastDate();
}

QString DatePickerField::label() const
{
    return m_caption->text();
}

QString DatePickerField::displayText() const
{
    return m_value->text();
}

QString DatePickerField::formatDate(QDate date)
{
    if (!date.isValid()) {
        return {};
    }
    return QString::asprintf("%04d-%02d-%02d", date.year(), date.month(), date.day());
}

ScopedTask<> DatePickerField::openPicker()
{
    Navigator* navigator = Navigator::of(this);
    if (!isEnabled() || !navigator) {
        co_return;
    }
    // A pick arriving after the field's route (a dialog or a page) closed is dropped.
    const std::optional<QDate> picked = co_await navigator->showDatePicker(m_date, firstDate(), lastDate());
    if (!picked) {
        co_return;
    }
    QPointer<DatePickerField> self(this);
    Q_EMIT datePicked(*picked);
    if (self && m_onChanged) {
        const std::function<void(QDate)> onChanged = m_onChanged;
        onChanged(*picked);
    }
}

bool DatePickerField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_frame && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_frame->rect().contains(mouse->position().toPoint())) {
            startOnce<&DatePickerField::openPicker>(*this);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void DatePickerField::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        startOnce<&DatePickerField::openPicker>(*this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void DatePickerField::focusInEvent(QFocusEvent* event)
{
    m_frame->setFocused(true);
    QWidget::focusInEvent(event);
}

void DatePickerField::focusOutEvent(QFocusEvent* event)
{
    m_frame->setFocused(false);
    QWidget::focusOutEvent(event);
}

void DatePickerField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        updateLook();
    }
    QWidget::changeEvent(event);
}

void DatePickerField::updateLook()
{
    const bool enabled = isEnabled();
    m_icon->setPixmap(Icons::pixmap(QStringLiteral("calendar_today"),
                                    enabled ? color(AppColors::muted) : color(AppColors::faint), 20,
                                    devicePixelRatioF()));
    m_frame->setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QPalette pal = m_value->palette();
    pal.setColor(QPalette::WindowText, enabled ? color(AppColors::ink) : color(AppColors::faint));
    m_value->setPalette(pal);
}
