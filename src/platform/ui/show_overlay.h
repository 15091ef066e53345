#pragma once

#include "platform/ui/navigator.h"
#include "platform/ui/overlay.h"

#include <memory>

// Opens a dialog or sheet over the window that holds `context` and returns what its opener awaits;
// when `context` is in no window the result is none at once.
template <class R>
Completer<R> showOverlayOver(const QWidget* context, std::unique_ptr<Overlay> overlay)
{
    Navigator* navigator = Navigator::of(context);
    if (!navigator) {
        Completer<R> none;
        none.cancel();
        return none;
    }
    return navigator->showOverlay<R>(std::move(overlay));
}
