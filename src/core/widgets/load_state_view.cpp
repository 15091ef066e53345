#include "core/widgets/load_state_view.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/spinner.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// A page holding one widget centred horizontally near the top.
QWidget* centred(QWidget* inner, Qt::Alignment vertical)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(24, 32, 24, 32);
    if (vertical == Qt::AlignVCenter) {
        column->addStretch(1);
    }
    if (inner) {
        // Centred between stretches rather than by alignment: an aligned widget gets the height it
        // needs at the column's width, not at its own, and a wrapped message would be cut.
        auto* row = new QHBoxLayout;
        row->addStretch(1);
        row->addWidget(inner);
        row->addStretch(1);
        column->addLayout(row);
    }
    column->addStretch(1);
    return page;
}

} // namespace

LoadStateView::LoadStateView(QWidget* parent)
    : QStackedWidget(parent)
    , m_error(new ErrorStateCard)
{
    auto* spinner = new Spinner(32);
    spinner->setObjectName(QStringLiteral("loadSpinner"));
    m_loading = centred(spinner, Qt::AlignVCenter);
    m_error->setMaximumWidth(480);
    m_error->setMinimumWidth(320);
    m_emptyPage = centred(nullptr, Qt::AlignTop);
    addWidget(m_loading);
    addWidget(centred(m_error, Qt::AlignTop));
    addWidget(m_emptyPage);
    setCurrentWidget(m_loading);
}

void LoadStateView::showPage(QWidget* page)
{
    if (page == currentWidget()) {
        return;
    }
    // The size hints follow the page shown: drop the layouts' cached hints before the switch, so the
    // layouts that showing the page runs already use the new page's, and the layout request this posts
    // finds them done rather than laying the page out a second time.
    updateGeometry();
    setCurrentWidget(page);
}

QSize LoadStateView::sizeHint() const
{
    const QWidget* shown = currentWidget();
    return shown ? shown->sizeHint() : QStackedWidget::sizeHint();
}

QSize LoadStateView::minimumSizeHint() const
{
    const QWidget* shown = currentWidget();
    return shown ? shown->minimumSizeHint() : QStackedWidget::minimumSizeHint();
}

bool LoadStateView::hasHeightForWidth() const
{
    const QWidget* shown = currentWidget();
    return shown && shown->hasHeightForWidth();
}

int LoadStateView::heightForWidth(int width) const
{
    const QWidget* shown = currentWidget();
    return shown && shown->hasHeightForWidth() ? shown->heightForWidth(width) : sizeHint().height();
}

void LoadStateView::setContent(QWidget* content)
{
    if (m_content) {
        removeWidget(m_content);
        m_content->deleteLater();
    }
    m_content = content;
    if (content) {
        addWidget(content);
    }
    if (m_state == State::content && content) {
        showPage(content);
    }
}

void LoadStateView::setRetryAction(std::function<void()> retry)
{
    m_error->setRetryAction(std::move(retry));
}

void LoadStateView::showLoading()
{
    m_state = State::loading;
    showPage(m_loading);
}

void LoadStateView::showError(const QString& message)
{
    m_state = State::error;
    m_error->setMessage(message);
    showPage(widget(1));
}

void LoadStateView::showEmpty(const QString& symbol, const QString& message)
{
    m_state = State::empty;
    if (!m_empty || m_empty->symbol() != symbol) {
        delete m_empty;
        m_empty = new AppEmptyState(symbol, message);
        static_cast<QVBoxLayout*>(m_emptyPage->layout())->insertWidget(0, m_empty);
    }
    m_empty->setMessage(message);
    showPage(m_emptyPage);
}

void LoadStateView::showContent()
{
    m_state = State::content;
    if (m_content) {
        showPage(m_content);
    }
}
