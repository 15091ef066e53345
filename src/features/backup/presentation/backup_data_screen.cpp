#include "features/backup/presentation/backup_data_screen.h"

#include "app/theme/app_colors.h"
#include "core/utils/currency_format.h"
#include "core/utils/heap_tuning.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/app_section_header.h"
#include "core/widgets/load_state_view.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/measured_label.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/files/file_dialogs.h"
#include "platform/files/file_writer.h"
#include "platform/ui/pushed_page_frame.h"
#include "production/repositories/backup_failure.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <stdexcept>

namespace {

constexpr qint64 kMaxBackupFileBytes = qint64(512) * 1024 * 1024;
constexpr QRgb kValidGreen = 0xFF0D9457;

QLabel* bodyText(const QString& text, QRgb colour, const QString& objectName = {})
{
    auto* label = new MeasuredLabel(text);
    label->setObjectName(objectName);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    return label;
}

void setColour(QLabel* label, QRgb colour)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
}

// The local calendar day of a moment, as year-month-day: a backup taken at 02:00 in India shows that
// day, not the day before that its UTC time falls on.
QString localIsoDateOf(const QDateTime& moment)
{
    const QDate date = moment.toLocalTime().date();
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

// A tampered manifest can give thousands of problems: the first ones are listed, one per line, then
// how many more there are.
constexpr qsizetype kListedProblems = 20;

QString problemsText(const QStringList& problems)
{
    if (problems.size() <= kListedProblems)
        return problems.join(QLatin1Char('\n'));
    return problems.first(kListedProblems).join(QLatin1Char('\n')) +
           QStringLiteral("\nand %1 more.").arg(problems.size() - kListedProblems);
}

} // namespace

QCoro::Task<std::optional<QByteArray>> pickBackupFile()
{
    const std::optional<QString> path = co_await FileDialogs::current().chooseOpenFile(
        QApplication::activeWindow(), QStringLiteral("Ulmora backup"), QStringList(QStringLiteral("zip")));
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("The backup file cannot be read.");
    if (file.size() > kMaxBackupFileBytes)
        throw std::runtime_error("The file is too large to be a backup.");
    co_return file.readAll();
}

BackupDataScreen::BackupDataScreen(ReportExportFunction exportFile, BackupFilePicker pickFile, QWidget* parent)
    : Page(parent)
    , m_export(std::move(exportFile))
    , m_pickFile(std::move(pickFile))
    , m_view(new LoadStateView)
{
    setObjectName(QStringLiteral("backupDataScreen"));
    auto* column = new MaxWidthColumn(560);
    buildPushedPageFrame(*this, QStringLiteral("Backup & Data"), column);

    QVBoxLayout* content = column->columnLayout();
    content->addWidget(bodyText(QStringLiteral("Download an independent copy of your property and financial records."),
                                AppColors::muted, QStringLiteral("backupIntro")));
    m_view->setRetryAction([this] { startLoad(); });
    auto* cards = new QWidget;
    auto* cardColumn = new QVBoxLayout(cards);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(16);
    cardColumn->addWidget(buildDownloadCard());
    cardColumn->addWidget(buildValidateCard());
    m_view->setContent(cards);
    content->addWidget(m_view);
    content->addStretch(1);

    startLoad();
}

BackupDataScreen::~BackupDataScreen() = default;

ErrorStateCard* BackupDataScreen::errorCard() const
{
    return m_view->errorCard();
}

AppCard* BackupDataScreen::buildDownloadCard()
{
    auto* card = new AppCard;
    card->setObjectName(QStringLiteral("downloadBackupCard"));
    QVBoxLayout* layout = card->contentLayout();
    layout->addWidget(new AppSectionHeader(QStringLiteral("Full Account Backup")));
    layout->addWidget(bodyText(
        QStringLiteral("Includes your properties, units, tenants, tenancies, rent and utility charges, payments, "
                       "security deposits, and settlement history — as spreadsheet files you can open anywhere. "
                       "Never includes your password or sign-in information."),
        AppColors::muted));
    m_download = new AppButton(QStringLiteral("Download Full Backup"));
    m_download->setObjectName(QStringLiteral("downloadBackupButton"));
    m_download->setSymbol(QStringLiteral("download"));
    m_download->setAction([this] { startDownload(); });
    layout->addWidget(m_download, 0, Qt::AlignLeft);
    m_generateProgress = bodyText({}, AppColors::muted, QStringLiteral("generateProgress"));
    layout->addWidget(m_generateProgress);
    m_generateLabel = bodyText({}, AppColors::muted, QStringLiteral("generateMessage"));
    layout->addWidget(m_generateLabel);
    m_generateSummary = bodyText({}, AppColors::muted, QStringLiteral("generateSummary"));
    layout->addWidget(m_generateSummary);
    return card;
}

AppCard* BackupDataScreen::buildValidateCard()
{
    auto* card = new AppCard;
    card->setObjectName(QStringLiteral("validateBackupCard"));
    QVBoxLayout* layout = card->contentLayout();
    layout->addWidget(new AppSectionHeader(QStringLiteral("Validate a Backup File")));
    layout->addWidget(bodyText(QStringLiteral("Check that a previously downloaded backup file is complete and has not "
                                              "been corrupted or altered."),
                               AppColors::muted));
    m_choose = new AppButton(QStringLiteral("Choose Backup File"), AppButtonVariant::secondary);
    m_choose->setObjectName(QStringLiteral("chooseBackupButton"));
    m_choose->setAction([this] { startValidation(); });
    layout->addWidget(m_choose, 0, Qt::AlignLeft);
    m_validateLabel = bodyText({}, AppColors::error, QStringLiteral("validateResult"));
    layout->addWidget(m_validateLabel);
    return card;
}

void BackupDataScreen::render()
{
    showLoadTracker(*m_view, m_load);

    m_download->setBusy(m_generateState == GenerateState::loading);
    const QString progress = m_generateState == GenerateState::loading ? m_progressText : QString();
    m_generateProgress->setText(progress);
    m_generateProgress->setVisible(!progress.isEmpty());
    m_generateLabel->setText(m_generateMessage);
    m_generateLabel->setVisible(!m_generateMessage.isEmpty());
    setColour(m_generateLabel, m_generateState == GenerateState::failure ? AppColors::error : AppColors::muted);
    QString summary;
    if (m_generateState == GenerateState::success && m_manifest) {
        const auto datasets = m_manifest->find("included_datasets");
        const qsizetype datasetCount =
            datasets != m_manifest->end() && datasets->is_array() ? qsizetype(datasets->size()) : 0;
        qint64 rows = 0;
        const auto counts = m_manifest->find("row_counts");
        if (counts != m_manifest->end() && counts->is_object()) {
            for (const auto& [name, count] : counts->items())
                rows += count.is_number() ? count.get<qint64>() : 0;
        }
        summary = QStringLiteral("%1 datasets, %2 rows. Backup verified before saving.").arg(datasetCount).arg(rows);
    }
    m_generateSummary->setText(summary);
    m_generateSummary->setVisible(!summary.isEmpty());

    m_choose->setBusy(m_validateState == ValidateState::loading);
    QString result;
    if (m_validateState == ValidateState::success && m_summary) {
        qint64 rows = 0;
        for (const auto& [name, count] : m_summary->rowCounts)
            rows += count;
        result =
            QStringLiteral("Valid. %1 · generated %2 · %3 rows across %4 datasets.")
                .arg(m_summary->workspaceName.value_or(m_summary->workspaceId), localIsoDateOf(m_summary->generatedAt),
                     QString::number(rows), QString::number(m_summary->rowCounts.size()));
        setColour(m_validateLabel, kValidGreen);
    } else if (m_validateState == ValidateState::failure) {
        result = m_validateMessage;
        setColour(m_validateLabel, AppColors::error);
    }
    m_validateLabel->setText(result);
    m_validateLabel->setVisible(!result.isEmpty());
}

void BackupDataScreen::startLoad()
{
    startOnce<&BackupDataScreen::load>(*this);
}

void BackupDataScreen::startDownload()
{
    startOnce<&BackupDataScreen::downloadFullBackup>(*this);
}

void BackupDataScreen::startValidation()
{
    startOnce<&BackupDataScreen::validateExistingFile>(*this);
}

ScopedTask<> BackupDataScreen::load()
{
    const int read = m_load.start();
    const auto workspaces = m_workspaces.shared();
    if (!workspaces) {
        m_load.setFailed(QString::fromUtf8(kSignInMessage));
        render();
        co_return;
    }
    render();
    try {
        const Workspace workspace = co_await workspaces->getCurrentWorkspace();
        if (!m_load.isLatest(read))
            co_return;
        m_workspaceId = workspace.id;
        m_workspaceName = workspace.name;
        m_load.setLoaded();
    } catch (...) {
        logCaught("Loading the backup page");
        if (!m_load.isLatest(read))
            co_return;
        m_load.setFailed(QString::fromUtf8(kLoadFailedMessage));
    }
    render();
}

void BackupDataScreen::showProgress(const BackupProgress& progress)
{
    switch (progress.stage) {
    case BackupProgress::Stage::reading:
        m_progressText = QStringLiteral("Reading your records…");
        break;
    case BackupProgress::Stage::writing:
        m_progressText =
            QStringLiteral("Writing the backup: %1 of %2 rows")
                .arg(groupIndian(QString::number(progress.done)), groupIndian(QString::number(progress.total)));
        break;
    case BackupProgress::Stage::compressing:
        m_progressText = QStringLiteral("Compressing the backup…");
        break;
    case BackupProgress::Stage::verifying:
        m_progressText = QStringLiteral("Verifying the backup…");
        break;
    }
    render();
}

ScopedTask<> BackupDataScreen::downloadFullBackup()
{
    const auto backups = m_backups.shared();
    if (!backups || m_workspaceId.isEmpty() || m_workspaceName.isEmpty() || m_generateState == GenerateState::loading)
        co_return;
    m_generateState = GenerateState::loading;
    m_generateMessage.clear();
    m_progressText.clear();
    m_manifest.reset();
    render();

    const ReportExportFunction exportFile = m_export;
    // The archive stays until the save is done: the heap hands its memory back then.
    const FreedHeapMemoryReleaser releaser;
    try {
        ScopedTask<std::optional<BackupPackage>> making =
            makeFullBackup(tasks(), backups, m_workspaceId, m_workspaceName,
                           [this](const BackupProgress& progress) { showProgress(progress); });
        std::optional<BackupPackage> package = co_await making;
        m_progressText.clear();
        if (!package) {
            m_generateState = GenerateState::failure;
            m_generateMessage = QString::fromUtf8(kSafetyCheckMessage);
            render();
            co_return;
        }
        if (!exportFile)
            throw std::runtime_error("No export function was given.");
        ReportExportRequest request;
        request.bytes = package->bytes;
        request.suggestedFileName = package->suggestedFileName;
        request.mimeType = QStringLiteral("application/zip");
        request.parent = this;
        render(); // the progress goes while the save dialog is up
        const ReportExportResult result = co_await exportFile(std::move(request));
        if (!result.saved) {
            m_generateState = GenerateState::idle;
        } else {
            m_generateState = GenerateState::success;
            m_generateMessage =
                result.path ? QStringLiteral("Saved to ") + *result.path : QStringLiteral("Shared successfully.");
            m_manifest = std::move(package->manifest);
        }
    } catch (const BackupFailure& failure) {
        logCaught("Making the backup");
        m_generateState = GenerateState::failure;
        m_generateMessage = failure.message();
    } catch (const FileWriteError& failure) {
        logCaught("Saving the backup");
        m_generateState = GenerateState::failure;
        m_generateMessage = failure.message();
    } catch (...) {
        logCaught("Making the backup");
        m_generateState = GenerateState::failure;
        m_generateMessage = QString::fromUtf8(kGenerateFailedMessage);
    }
    m_progressText.clear();
    render();
}

ScopedTask<> BackupDataScreen::validateExistingFile()
{
    if (m_validateState == ValidateState::loading)
        co_return;
    m_validateState = ValidateState::loading;
    m_validateMessage.clear();
    m_summary.reset();
    render();

    const BackupFilePicker pickFile = m_pickFile;
    try {
        if (!pickFile)
            throw std::runtime_error("No file picker was given.");
        const std::optional<QByteArray> bytes = co_await pickFile();
        if (!bytes) {
            m_validateState = ValidateState::idle;
        } else {
            BackupValidationResult result = validateBackupArchive(*bytes);
            if (result.isValid) {
                m_validateState = ValidateState::success;
                m_summary = std::move(result.summary);
            } else {
                m_validateState = ValidateState::failure;
                m_validateMessage = problemsText(result.errors);
            }
        }
    } catch (...) {
        logCaught("Reading a backup to check it");
        m_validateState = ValidateState::failure;
        m_validateMessage = QString::fromUtf8(kReadFailedMessage);
    }
    render();
}
