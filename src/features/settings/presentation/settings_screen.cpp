#include "features/settings/presentation/settings_screen.h"

#include "app/theme/app_colors.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_card.h"
#include "core/widgets/max_width_column.h"
#include "core/widgets/measured_label.h"
#include "core/widgets/page_header.h"
#include "features/backup/presentation/backup_data_screen.h"
#include "features/reports/export/report_exporter.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/navigator.h"
#include "production/supabase/supabase_initializer.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

QLabel* text(const QString& content, QRgb colour, qreal scale = 1.0, QFont::Weight weight = QFont::Normal)
{
    auto* label = new MeasuredLabel(content);
    QFont font = label->font();
    font.setPointSizeF(font.pointSizeF() * scale);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(colour).name()));
    return label;
}

// The signed-in user's address as the authentication client holds it, or "Unknown".
QString signedInEmail()
{
    if (!SupabaseInitializer::isInitialized())
        return QStringLiteral("Unknown");
    const std::optional<AuthUser> user = SupabaseInitializer::client().auth().currentUser();
    if (!user || !user->email || user->email->isEmpty())
        return QStringLiteral("Unknown");
    return *user->email;
}

} // namespace

SettingsScreen::SettingsScreen(bool showTitle, QWidget* parent)
    : Page(parent)
    , m_email(text(signedInEmail(), AppColors::ink, 1.05, QFont::DemiBold))
    , m_signOut(new AppButton(QStringLiteral("Sign out"), AppButtonVariant::secondary))
    , m_backup(new AppButton(QStringLiteral("Backup & Data"), AppButtonVariant::secondary))
{
    setObjectName(QStringLiteral("settingsScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* column = new MaxWidthColumn(560);
    layout->addWidget(column);
    QVBoxLayout* content = column->columnLayout();

    content->addWidget(
        new PageHeader(QStringLiteral("Settings"), QStringLiteral("Manage your Ulmora account."), showTitle));

    auto* account = new AppCard;
    account->setObjectName(QStringLiteral("accountCard"));
    account->contentLayout()->setSpacing(6);
    account->contentLayout()->addWidget(text(QStringLiteral("Signed in as"), AppColors::muted, 0.85));
    m_email->setObjectName(QStringLiteral("signedInEmail"));
    m_email->setTextInteractionFlags(Qt::TextSelectableByMouse);
    account->contentLayout()->addWidget(m_email);
    account->contentLayout()->addSpacing(6);
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    if (SupabaseInitializer::isInitialized())
        m_signOut->setAction([this] { startSignOut(); });
    account->contentLayout()->addWidget(m_signOut, 0, Qt::AlignLeft);
    content->addWidget(account);

    auto* backup = new AppCard;
    backup->setObjectName(QStringLiteral("backupCard"));
    backup->contentLayout()->setSpacing(6);
    backup->contentLayout()->addWidget(text(QStringLiteral("Backup & Data"), AppColors::muted, 0.85));
    backup->contentLayout()->addWidget(
        text(QStringLiteral("Download an independent copy of your property and financial records."), AppColors::ink));
    backup->contentLayout()->addSpacing(6);
    m_backup->setObjectName(QStringLiteral("backupDataButton"));
    m_backup->setSymbol(QStringLiteral("backup"));
    m_backup->setAction([this] { openBackup(); });
    backup->contentLayout()->addWidget(m_backup, 0, Qt::AlignLeft);
    content->addWidget(backup);
    content->addStretch(1);
}

SettingsScreen::~SettingsScreen() = default;

void SettingsScreen::startSignOut()
{
    signOut();
}

ScopedTask<> SettingsScreen::signOut()
{
    const auto auth = m_auth.shared();
    if (m_signingOut || !auth)
        co_return;
    m_signingOut = true;
    m_signOut->setBusy(true);
    try {
        co_await auth->signOut();
    } catch (...) {
        logCaught("Signing out");
        // Not shown: a sign-out that failed leaves the user signed in here.
    }
    m_signingOut = false;
    m_signOut->setBusy(false);
}

void SettingsScreen::openBackup()
{
    if (Navigator* nav = navigator())
        nav->push<bool>(std::make_unique<BackupDataScreen>(ReportExportFunction(&exportReport), &pickBackupFile));
}
