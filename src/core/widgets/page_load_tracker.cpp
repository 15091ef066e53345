#include "core/widgets/page_load_tracker.h"

int PageLoadTracker::start()
{
    m_status = PageLoadStatus::loading;
    m_errorText.clear();
    return ++m_latestRead;
}

void PageLoadTracker::setLoaded()
{
    m_status = PageLoadStatus::loaded;
}

void PageLoadTracker::setFailed(const QString& errorText)
{
    m_status = PageLoadStatus::error;
    m_errorText = errorText;
}

void showLoadTracker(LoadStateView& view, const PageLoadTracker& load, const std::function<QWidget*()>& content)
{
    showLoadStatus(view, load.status(), load.errorText(), content);
}
