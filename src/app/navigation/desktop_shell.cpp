#include "app/navigation/desktop_shell.h"

#include "app/navigation/desktop_sidebar.h"
#include "app/navigation/desktop_top_bar.h"
#include "app/navigation/destination_content.h"
#include "app/navigation/shell_navigation_intent.h"
#include "app/theme/app_colors.h"
#include "platform/diagnostics/caught_failure.h"
#include "platform/supabase/supabase_auth.h"
#include "platform/supabase/supabase_client.h"
#include "platform/ui/page.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QVBoxLayout>

DesktopShell::DesktopShell(QWidget* parent)
    : Route(parent)
    , m_member(emailSeed())
    , m_sidebar(new DesktopSidebar([this](AppDestinationId destination) { select(destination); }))
    , m_topBar(new DesktopTopBar)
    , m_content(new QVBoxLayout)
{
    setObjectName(QStringLiteral("desktopShell"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_sidebar);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_topBar);
    auto* divider = new QWidget;
    divider->setObjectName(QStringLiteral("topBarDivider"));
    divider->setFixedHeight(1);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(color(AppColors::border).name()));
    right->addWidget(divider);
    m_content->setContentsMargins(0, 0, 0, 0);
    right->addLayout(m_content, 1);
    row->addLayout(right, 1);

    m_sidebar->setMember(m_member);
    m_sidebar->setCompact(width() < kCompactBelow);
    m_sidebar->setSelected(m_selected);
    showPage();

    m_intentListener = ShellNavigationIntent::destination().addListener([this] { onNavigationIntent(); });
    loadCurrentMember();
}

DesktopShell::~DesktopShell()
{
    ShellNavigationIntent::destination().removeListener(m_intentListener);
}

CurrentMember DesktopShell::emailSeed()
{
    std::optional<QString> email;
    if (SupabaseInitializer::isInitialized()) {
        if (const std::optional<AuthUser> user = SupabaseInitializer::client().auth().currentUser()) {
            email = user->email;
        }
    }
    return CurrentMember{CurrentMemberRepository::fallbackDisplayName(email), std::nullopt};
}

void DesktopShell::select(AppDestinationId destination)
{
    if (destination == m_selected && m_page) {
        return;
    }
    m_selected = destination;
    m_sidebar->setSelected(destination);
    showPage();
}

void DesktopShell::showPage()
{
    if (m_page) {
        m_content->removeWidget(m_page);
        Route::retire(m_page);
    }
    m_page = destinationContent(m_selected).release();
    m_content->addWidget(m_page);
    m_page->show();
}

void DesktopShell::onNavigationIntent()
{
    auto& intent = ShellNavigationIntent::destination();
    const std::optional<AppDestinationId> requested = intent.value();
    if (!requested) {
        return;
    }
    intent.set(std::nullopt);
    select(*requested);
}

ScopedTask<> DesktopShell::loadCurrentMember()
{
    const auto repository = m_memberRepository.shared();
    if (!repository) {
        co_return;
    }
    try {
        const CurrentMember member = co_await repository->getCurrentMember();
        m_member = member;
        m_sidebar->setMember(member);
    } catch (...) {
        logCaught("Reading the signed-in member");
        // The seed stays; nothing is said.
    }
}

void DesktopShell::resizeEvent(QResizeEvent* event)
{
    m_sidebar->setCompact(event->size().width() < kCompactBelow);
    Route::resizeEvent(event);
}
