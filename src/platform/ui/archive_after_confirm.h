#pragma once

#include "platform/ui/archive_confirm_dialog.h"
#include "platform/ui/failure_message.h"
#include "platform/ui/navigator.h"
#include "platform/ui/page.h"
#include "platform/ui/scoped_task.h"

#include <memory>
#include <optional>

// Asks on `page` whether to archive the record `name` of `kind` ("property", "tenant") and, once
// the user agrees, runs `archive` (a call returning an awaitable; it keeps what it needs, such as
// the repository, until that comes back). True once the record is archived; a failure shows in the
// page's snack bar, with the message of a `Failure` or else `failedMessage`.
//
//     const auto archive = [repository, id = tenant.id] { return repository->archiveTenant(id); };
//     const QString fallback = QString::fromLatin1(kArchiveFailedMessage);
//     const bool archived = co_await archiveAfterConfirm<TenantFailure>(*this, QStringLiteral("tenant"),
//                                                                       tenant.fullName, archive, fallback);
//
// (Name the callable and the strings: GCC 12 destroys a temporary made inside an awaited expression
// twice.)
template <class Failure, class Archive>
ScopedTask<bool> archiveAfterConfirm(Page& page, QString kind, QString name, Archive archive, QString failedMessage)
{
    Navigator* nav = page.navigator();
    if (!nav) {
        co_return false;
    }
    Completer<bool> question = nav->showDialog<bool>(std::make_unique<ArchiveConfirmDialog>(kind, name));
    const std::optional<bool> confirmed = co_await question;
    if (confirmed != true) {
        co_return false;
    }
    QString failure;
    try {
        co_await archive();
        co_return true;
    } catch (...) {
        failure = failureMessageOr<Failure>(std::current_exception(), failedMessage);
    }
    page.showSnackBar(failure);
    co_return false;
}
