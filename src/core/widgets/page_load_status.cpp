#include "core/widgets/page_load_status.h"

#include "core/widgets/load_state_view.h"

void showLoadStatus(LoadStateView& view, PageLoadStatus status, const std::optional<QString>& error,
                    const std::function<QWidget*()>& content)
{
    switch (status) {
    case PageLoadStatus::loading:
        view.showLoading();
        break;
    case PageLoadStatus::error:
        view.showError(error.value_or(QString()));
        break;
    case PageLoadStatus::loaded:
        if (content)
            view.setContent(content());
        view.showContent();
        break;
    }
}
