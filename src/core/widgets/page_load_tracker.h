#pragma once

#include "core/widgets/page_load_status.h"

#include <QString>

#include <functional>
#include <optional>

class LoadStateView;
class QWidget;

// Where a page's read of its data stands: the status, the sentence of a failed read, and which read
// is the latest, so that the page drops the answer to a read that a later one has replaced.
class PageLoadTracker {
public:
    PageLoadStatus status() const { return m_status; }
    const QString& errorText() const { return m_errorText; }
    // The sentence of the failed read, while the page shows it.
    std::optional<QString> shownError() const
    {
        return m_status == PageLoadStatus::error ? std::optional<QString>(m_errorText) : std::nullopt;
    }

    // Starts a read: loading, without an error. Returns the read's number for isLatest().
    int start();
    bool isLatest(int read) const { return read == m_latestRead; }
    // Reads started so far.
    int readCount() const { return m_latestRead; }
    void setLoaded();
    void setFailed(const QString& errorText);

private:
    PageLoadStatus m_status = PageLoadStatus::loading;
    QString m_errorText;
    int m_latestRead = 0;
};

// Shows the tracker's status in `view`: the spinner, the error card with its sentence, or the
// content that `content` builds (afresh on every call); without `content`, the content the view holds.
void showLoadTracker(LoadStateView& view, const PageLoadTracker& load, const std::function<QWidget*()>& content = {});
