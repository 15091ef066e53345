#include "platform/ui/app_dialog.h"

#include "app/theme/app_colors.h"
#include "core/widgets/text_button.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
constexpr int kPadding = 24;
constexpr int kGap = 16;
} // namespace

AppDialog::AppDialog(const QString& title, int contentMaxWidth, QWidget* parent)
    : Overlay(Placement::centre, parent)
    , m_title(new QLabel(title, this))
    , m_scroll(new QScrollArea(this))
    , m_content(new QWidget)
    , m_contentLayout(new QVBoxLayout(m_content))
    , m_actions(new QHBoxLayout)
    , m_contentMaxWidth(contentMaxWidth)
{
    setObjectName(QStringLiteral("appDialog"));
    m_title->setObjectName(QStringLiteral("dialogTitle"));
    m_title->setWordWrap(true);
    QFont titleFont = m_title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.45);
    titleFont.setWeight(QFont::DemiBold);
    m_title->setFont(titleFont);
    QPalette titlePalette = m_title->palette();
    titlePalette.setColor(QPalette::WindowText, color(AppColors::ink));
    m_title->setPalette(titlePalette);

    m_content->setObjectName(QStringLiteral("dialogContent"));
    m_contentLayout->setContentsMargins(0, 0, 0, 0);
    m_contentLayout->setSpacing(kGap);
    m_scroll->setWidget(m_content);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);

    m_actions->setSpacing(8);
    m_actions->addStretch(1);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding - 4);
    column->setSpacing(kGap);
    column->addWidget(m_title);
    column->addWidget(m_scroll, 1);
    column->addLayout(m_actions);

    connect(this, &Overlay::submittingChanged, this, &AppDialog::onSubmittingChanged);
    // The scroll area keeps its content's layout changes to itself; pass them on so the card
    // grows or shrinks with its content (a form error appearing).
    m_content->installEventFilter(this);
}

bool AppDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_content && event->type() == QEvent::LayoutRequest) {
        updateGeometry();
    }
    return Overlay::eventFilter(watched, event);
}

QString AppDialog::title() const
{
    return m_title->text();
}

void AppDialog::setTitle(const QString& title)
{
    m_title->setText(title);
    updateGeometry();
}

QPushButton* AppDialog::addCancelAction(const QString& label)
{
    return addTextAction(label, [this] { dismiss(); });
}

QPushButton* AppDialog::addTextAction(const QString& label, std::function<void()> action)
{
    auto* button = new TextButton(label, this);
    connect(button, &QPushButton::clicked, this, [action = std::move(action)] {
        if (action) {
            action();
        }
    });
    m_actions->addWidget(button);
    m_lockedWhileSubmitting.append(button);
    return button;
}

AppButton* AppDialog::addSubmitAction(const QString& label, std::function<void()> action, AppButtonVariant variant)
{
    auto* button = new AppButton(label, variant, this);
    button->setAction(std::move(action));
    m_actions->addWidget(button);
    m_busyWhileSubmitting.append(button);
    return button;
}

AppButton* AppDialog::addAction(const QString& label, std::function<void()> action, AppButtonVariant variant)
{
    auto* button = new AppButton(label, variant, this);
    button->setAction(std::move(action));
    m_actions->addWidget(button);
    m_lockedWhileSubmitting.append(button);
    return button;
}

void AppDialog::lockWhileSubmitting(QWidget* widget)
{
    m_lockedWhileSubmitting.append(widget);
    if (isSubmitting()) {
        widget->setEnabled(false);
    }
}

void AppDialog::onSubmittingChanged(bool submitting)
{
    for (const QPointer<QWidget>& w : std::as_const(m_lockedWhileSubmitting)) {
        if (w) {
            w->setEnabled(!submitting);
        }
    }
    for (const QPointer<AppButton>& b : std::as_const(m_busyWhileSubmitting)) {
        if (b) {
            b->setBusy(submitting);
        }
    }
}

QSize AppDialog::sizeHint() const
{
    const int width = m_contentMaxWidth + 2 * kPadding;
    return {width, heightForWidth(width)};
}

int AppDialog::heightForWidth(int width) const
{
    const int inner = qMax(0, qMin(width - 2 * kPadding, m_contentMaxWidth));
    const int title = m_title->heightForWidth(inner);
    // Never less than the content's minimum: the scroll area gives the content at least that, and a
    // dialog shorter than it would hide its last field's error below the edge.
    const int content =
        qMax(m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height(),
             m_content->minimumSizeHint().height());
    const int actions = m_actions->sizeHint().height();
    return kPadding + title + kGap + content + kGap + actions + kPadding - 4;
}
