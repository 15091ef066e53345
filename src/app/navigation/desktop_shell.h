#pragma once

#include "app/navigation/app_destination.h"
#include "production/entities/workspace.h"
#include "production/repositories/current_member_repository.h"
#include "production/supabase/lazy_repository.h"

#include "platform/ui/route.h"

#include <QPointer>

#include <QCoro/QCoroTask>

class DesktopSidebar;
class DesktopTopBar;
class Page;
class QVBoxLayout;

// The signed-in window: the sidebar of destinations on the left (compact below 980 pixels), the
// top bar, and the selected destination's page. Choosing another destination discards the old page
// and makes the new one afresh; choosing the one shown keeps its page as it is. Pages ask for
// another destination through ShellNavigationIntent::destination.
class DesktopShell : public Route {
    Q_OBJECT
public:
    explicit DesktopShell(QWidget* parent = nullptr);
    ~DesktopShell() override;

    AppDestinationId selected() const { return m_selected; }
    void select(AppDestinationId destination);

    Page* currentPage() const { return m_page; }
    DesktopSidebar* sidebar() const { return m_sidebar; }
    DesktopTopBar* topBar() const { return m_topBar; }
    const CurrentMember& currentMember() const { return m_member; }

    static constexpr int kCompactBelow = 980;

    // The member shown until the member is loaded, from the signed-in user's e-mail address.
    static CurrentMember emailSeed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void onNavigationIntent();
    ScopedTask<> loadCurrentMember();
    void showPage();

    AppDestinationId m_selected = AppDestinationId::dashboard;
    LazyRepository<CurrentMemberRepository> m_memberRepository;
    CurrentMember m_member;
    DesktopSidebar* m_sidebar;
    DesktopTopBar* m_topBar;
    QVBoxLayout* m_content;
    QPointer<Page> m_page;
    int m_intentListener = 0;
};
