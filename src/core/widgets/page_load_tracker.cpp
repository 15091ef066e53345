#include "core/widgets/page_load_tracker.h"

#include "core/widgets/load_state_view.h"

int PageLoadTracker::start() {
    m_status = PageLoadStatus::loading;
    m_errorText.clear();
    return ++m_latestRead;
}

void PageLoadTracker::setLoaded() {
    m_status = PageLoadStatus::loaded;
}

void PageLoadTracker::setFailed(const QString& errorText) {
    m_status = PageLoadStatus::error;
    m_errorText = errorText;
}

void showLoadTracker(LoadStateView& view, const PageLoadTracker& load) {
    switch (load.status()) {
    case PageLoadStatus::loading:
        view.showLoading();
        break;
    case PageLoadStatus::error:
        view.showError(load.errorText());
        break;
    case PageLoadStatus::loaded:
        view.showContent();
        break;
    }
}
