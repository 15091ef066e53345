/*
 * Holds a route's shown state and passes its closing to the navigator: finish calls
 * Navigator::pop, which comes back through markNotShown to endShown. That takes effect once, as
 * m_shown never returns to true.
 */
#include "platform/ui/route.h"

#include "platform/ui/navigator.h"

Route::Route(QWidget* parent)
    : QWidget(parent)
{
}

Navigator* Route::navigator() const
{
    return Navigator::of(this);
}

void Route::finish(std::optional<std::any> result)
{
    // A second close, such as from a double click on a button, ends here.
    if (!m_shown) {
        return;
    }
    if (Navigator* nav = navigator()) {
        nav->pop(this, std::move(result));
    }
}

void Route::endShown()
{
    if (!m_shown) {
        return;
    }
    // Cleared before the tasks end and the signal goes out, so code they run sees the route as
    // closed.
    m_shown = false;
    m_tasks.end();
    Q_EMIT shownEnded();
}

void Route::setSubmitting(bool submitting)
{
    if (m_submitting == submitting) {
        return;
    }
    m_submitting = submitting;
    Q_EMIT submittingChanged(submitting);
}

void Route::markNotShown(QWidget* root)
{
    if (!root) {
        return;
    }
    if (auto* route = qobject_cast<Route*>(root)) {
        route->endShown();
    }
    const QList<Route*> inner = root->findChildren<Route*>();
    for (Route* route : inner) {
        route->endShown();
    }
}

void Route::retire(QWidget* root)
{
    if (!root) {
        return;
    }
    markNotShown(root);
    root->hide();
    root->deleteLater();
}
