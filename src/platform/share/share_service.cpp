#include "platform/share/share_service.h"

#include "platform/share/desktop_share_service.h"

ShareUnavailableError::ShareUnavailableError()
    : std::runtime_error("No share sheet is available on this system.")
{
}

namespace {
std::shared_ptr<ShareService>& installed()
{
    static std::shared_ptr<ShareService> service;
    return service;
}
} // namespace

ShareService& ShareService::current()
{
    if (!installed()) {
        installed() = std::make_shared<DesktopShareService>();
    }
    return *installed();
}

void ShareService::setCurrent(std::shared_ptr<ShareService> service)
{
    installed() = std::move(service);
}
