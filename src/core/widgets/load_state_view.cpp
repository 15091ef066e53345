#include "core/widgets/load_state_view.h"

#include "core/widgets/app_empty_state.h"
#include "core/widgets/error_state_card.h"
#include "core/widgets/spinner.h"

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
        column->addWidget(inner, 0, Qt::AlignHCenter);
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
        setCurrentWidget(content);
    }
}

void LoadStateView::setRetryAction(std::function<void()> retry)
{
    m_error->setRetryAction(std::move(retry));
}

void LoadStateView::showLoading()
{
    m_state = State::loading;
    setCurrentWidget(m_loading);
}

void LoadStateView::showError(const QString& message)
{
    m_state = State::error;
    m_error->setMessage(message);
    setCurrentIndex(1);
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
    setCurrentWidget(m_emptyPage);
}

void LoadStateView::showContent()
{
    m_state = State::content;
    if (m_content) {
        setCurrentWidget(m_content);
    }
}
