#pragma once

#include "platform/ui/scoped_task.h"
#include "platform/ui/task_scope.h"

#include <QWidget>

#include <any>
#include <optional>

class Navigator;

// Base of everything the navigator shows: pages and overlays (dialogs, sheets, pickers).
//
// A route is shown from its creation until it is retired: popped by the navigator, or discarded by
// whoever shows it (the shell replacing a destination page). Retiring marks the widget — and every
// route inside it — as no longer shown at once, before its deferred deletion, and ends the scope of
// its work: its ScopedTask coroutines never resume it again (see scoped_task.h).
class Route : public QWidget {
    Q_OBJECT
public:
    explicit Route(QWidget* parent = nullptr);

    bool isShown() const { return m_shown; }

    // The scope of this route's work: every ScopedTask member coroutine runs in it.
    TaskScope& tasks() const { return m_tasks; }

    // While a save of this route runs: a dialog ignores Escape and clicks outside, a page's back
    // button is disabled, so the saved record reaches the opener.
    bool isSubmitting() const { return m_submitting; }
    void setSubmitting(bool submitting);

    // The navigator of the window this route is in; nullptr while it is in none.
    Navigator* navigator() const;

    // Closes this route with a result for its opener (the navigator checks the type).
    template <class T>
    void closeWith(T result)
    {
        finish(std::any(std::move(result)));
    }

    // Closes this route without a result, or with the one set by setDismissResult.
    void dismiss() { finish(m_dismissResult); }

    // What closing this route without choosing a result (a page's back button) gives its opener
    // from now on: for a page whose work is done whichever way it is left.
    template <class T>
    void setDismissResult(T result)
    {
        m_dismissResult = std::any(std::move(result));
    }

    // Marks `root` and every route inside it as no longer shown, hides it and deletes it later.
    static void retire(QWidget* root);

    // Marks `root` and every route inside it as no longer shown (without deleting anything).
    static void markNotShown(QWidget* root);

Q_SIGNALS:
    // Emitted once, when the route stops being shown.
    void shownEnded();
    void submittingChanged(bool submitting);

private:
    void finish(std::optional<std::any> result);
    void endShown();

    std::optional<std::any> m_dismissResult;
    bool m_shown = true;
    bool m_submitting = false;
    mutable TaskScope m_tasks{this};
};
