#pragma once

#include <QString>

#include <functional>
#include <optional>

class LoadStateView;
class QWidget;

// What a page's body shows while it loads its data.
enum class PageLoadStatus { loading, loaded, error };

// Shows `status` in `view`: the spinner, the error card with `error`, or the content that `content`
// builds (afresh on every call); without `content`, the content the view already holds.
void showLoadStatus(LoadStateView& view, PageLoadStatus status, const std::optional<QString>& error,
                    const std::function<QWidget*()>& content);
