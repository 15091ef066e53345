#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

class QWidget;

// Raised when there is no share sheet or it could not be opened.
class ShareUnavailableError : public std::runtime_error {
public:
    ShareUnavailableError();
};

// The system share sheet for text, behind an interface so tests can stand in for it.
class ShareService {
public:
    virtual ~ShareService() = default;

    // Hands the text alone to the share sheet and completes when the sheet has closed, whatever the
    // user chose. Raises an error when sharing is not possible; callers then use the clipboard.
    virtual QCoro::Task<void> shareText(QWidget* parent, QString text) = 0;

    // The service in use: the desktop's unless a test installed another.
    static ShareService& current();
    // Installs another service; nullptr restores the desktop's.
    static void setCurrent(std::shared_ptr<ShareService> service);
};
