#pragma once

#include "platform/share/share_service.h"

// The desktop has no share sheet for text: every request fails with ShareUnavailableError, so the
// caller puts the text on the clipboard instead.
class DesktopShareService : public ShareService {
public:
    QCoro::Task<void> shareText(QWidget* parent, QString text) override;
};
