#include "platform/share/desktop_share_service.h"

QCoro::Task<void> DesktopShareService::shareText(QWidget*, QString)
{
    throw ShareUnavailableError();
    co_return;
}
