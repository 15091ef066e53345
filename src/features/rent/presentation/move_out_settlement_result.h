#pragma once

#include "core/widgets/max_width_column.h"
#include "platform/ui/scoped_task.h"
#include "production/entities/settlement.h"
#include "production/entities/tenant.h"

#include <QString>

#include <memory>
#include <optional>

class AppButton;
class QLabel;
class TenancySettlementRepository;

// The booked settlement on the move-out page: its figures as the back end booked them, what becomes
// of the money, "Download Statement", which saves the settlement's statement as a PDF, and "Done".
// It is the page's content from the booking on, for the rest of the page's life, so its download
// runs in the page's scope. Tells the page through done() that the user is done with it.
class MoveOutSettlementResult : public MaxWidthColumn {
    Q_OBJECT
public:
    static constexpr const char* kStatementFailedMessage =
        "Something went wrong generating the statement. Please try again.";

    // `pageTasks` is the scope of the page the view is shown on.
    MoveOutSettlementResult(TaskScope& pageTasks, TenancySettlement settlement, QString workspaceId, Tenant tenant,
                            std::shared_ptr<TenancySettlementRepository> settlements, QWidget* parent = nullptr);

    TaskScope& tasks() { return m_tasks; }

    const TenancySettlement& settlement() const { return m_settlement; }
    bool isDownloading() const { return m_downloading; }
    std::optional<QString> downloadError() const { return m_downloadError; }

Q_SIGNALS:
    void done();

private:
    void refreshDownloadViews();
    ScopedTask<> downloadStatement();

    TaskScope& m_tasks;
    const TenancySettlement m_settlement;
    const QString m_workspaceId;
    const Tenant m_tenant;
    const std::shared_ptr<TenancySettlementRepository> m_settlements;
    bool m_downloading = false;
    std::optional<QString> m_downloadError;

    QLabel* m_downloadErrorLabel = nullptr;
    AppButton* m_downloadButton = nullptr;
};
