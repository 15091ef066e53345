#pragma once

#include "core/widgets/page_load_tracker.h"
#include "features/backup/domain/backup_validator.h"
#include "features/backup/generation/full_backup.h"
#include "features/reports/export/report_exporter.h"
#include "platform/ui/page.h"
#include "production/repositories/backup_repository.h"
#include "production/repositories/workspace_repository.h"
#include "production/supabase/lazy_repository.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <nlohmann/json.hpp>

#include <functional>
#include <optional>

class AppButton;
class AppCard;
class ErrorStateCard;
class LoadStateView;
class QLabel;

// Asks for a backup file in the open dialog ("Ulmora backup", *.zip) and reads it whole; nothing when
// the user cancels. A file too large to be a backup, or one that cannot be read, throws.
QCoro::Task<std::optional<QByteArray>> pickBackupFile();

// "Backup & Data": downloads a full account backup — the back end assembles the data, the page packs
// it, checks the package and only then offers to save it, showing how far it has come meanwhile — and checks a backup
// file the user chooses. The two cards work independently, each keeping its state and message until its next run.
class BackupDataScreen : public Page {
    Q_OBJECT
public:
    // The chosen file's bytes, or nothing when cancelled.
    using BackupFilePicker = std::function<QCoro::Task<std::optional<QByteArray>>()>;

    using LoadStatus = PageLoadStatus;
    enum class GenerateState { idle, loading, success, failure };
    enum class ValidateState { idle, loading, success, failure };

    BackupDataScreen(ReportExportFunction exportFile, BackupFilePicker pickFile, QWidget* parent = nullptr);
    ~BackupDataScreen() override;

    LoadStatus loadStatus() const { return m_load.status(); }
    QString errorText() const { return m_load.errorText(); }
    GenerateState generateState() const { return m_generateState; }
    QString generateMessage() const { return m_generateMessage; }
    ValidateState validateState() const { return m_validateState; }
    QString validateMessage() const { return m_validateMessage; }
    const std::optional<BackupValidationSummary>& validationSummary() const { return m_summary; }

    AppButton* downloadButton() const { return m_download; }
    AppButton* chooseFileButton() const { return m_choose; }
    ErrorStateCard* errorCard() const;
    // The download card's message and its summary line; the validate card's result line.
    QLabel* generateMessageLabel() const { return m_generateLabel; }
    QLabel* generateSummaryLabel() const { return m_generateSummary; }
    // What a download running is doing ("Writing the backup: 40,000 of 2,04,225 rows"); hidden otherwise.
    QLabel* generateProgressLabel() const { return m_generateProgress; }
    QLabel* validateResultLabel() const { return m_validateLabel; }

    static constexpr const char* kSignInMessage = "Sign in to manage your backups.";
    static constexpr const char* kLoadFailedMessage = "Something went wrong loading your workspace. Please try again.";
    static constexpr const char* kSafetyCheckMessage =
        "The generated backup failed an internal safety check and was not saved. Please try again, and contact "
        "support if this keeps happening.";
    static constexpr const char* kGenerateFailedMessage =
        "Something went wrong generating your backup. Please try again.";
    static constexpr const char* kReadFailedMessage = "Something went wrong reading that file. Please try again.";

private:
    ScopedTask<> load();
    ScopedTask<> downloadFullBackup();
    ScopedTask<> validateExistingFile();
    void startLoad();
    void startDownload();
    void startValidation();
    void showProgress(const BackupProgress& progress);
    void render();
    AppCard* buildDownloadCard();
    AppCard* buildValidateCard();

    ReportExportFunction m_export;
    BackupFilePicker m_pickFile;

    PageLoadTracker m_load;
    QString m_workspaceId;
    QString m_workspaceName;
    GenerateState m_generateState = GenerateState::idle;
    QString m_generateMessage;
    QString m_progressText;
    std::optional<nlohmann::ordered_json> m_manifest;
    ValidateState m_validateState = ValidateState::idle;
    QString m_validateMessage;
    std::optional<BackupValidationSummary> m_summary;
    LazyRepository<WorkspaceRepository> m_workspaces;
    LazyRepository<BackupRepository> m_backups;

    LoadStateView* m_view;
    AppButton* m_download = nullptr;
    QLabel* m_generateProgress = nullptr;
    QLabel* m_generateLabel = nullptr;
    QLabel* m_generateSummary = nullptr;
    AppButton* m_choose = nullptr;
    QLabel* m_validateLabel = nullptr;
};
