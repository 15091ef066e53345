#pragma once

#include "platform/ui/completer.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/window_layers.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// A shown window with a plain home page, for tests that open dialogs and pages over it.
class TestWindow {
public:
    explicit TestWindow(int width = 1000, int height = 760, Page* home = nullptr);
    // Closes what is still open over the home page, so that every opener waiting on it resumes.
    ~TestWindow();

    WindowLayers layers;
    Page* home;

    Navigator* navigator() const { return layers.navigator(); }
    // The route on top, as T (nullptr when it is another kind).
    template <class T>
    T* top() const
    {
        return qobject_cast<T*>(navigator()->topRoute());
    }
};

// What a completer gave, once it gave it: `finished` set, `value` the result or nothing.
template <class T>
struct CompleterOutcome {
    bool finished = false;
    std::optional<T> value;
};

namespace detail {
template <class T>
QCoro::Task<void> collectOutcome(Completer<T> completer, std::shared_ptr<CompleterOutcome<T>> outcome)
{
    outcome->value = co_await completer;
    outcome->finished = true;
}
} // namespace detail

// Watches a completer; the outcome fills in when its awaiter resumes.
template <class T>
std::shared_ptr<CompleterOutcome<T>> watch(Completer<T> completer)
{
    auto outcome = std::make_shared<CompleterOutcome<T>>();
    detail::collectOutcome<T>(std::move(completer), outcome);
    return outcome;
}
