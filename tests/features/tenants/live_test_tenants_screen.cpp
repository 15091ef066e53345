// The tenants page against the local back end: each test signs a new owner in on the shared
// client and seeds the workspace's rows as the database superuser.

#include "app/ulmora_app.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_empty_state.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/elided_label.h"
#include "core/widgets/empty_action_card.h"
#include "features/tenants/presentation/tenant_form_dialog.h"
#include "features/tenants/presentation/tenant_row.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "platform/ui/archive_confirm_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/snack_bar_host.h"
#include "platform/ui/window_layers.h"
#include "support/ledger_seed.h"
#include "support/live_client.h"
#include "support/live_sign_in.h"

#include <QAction>
#include <QLineEdit>
#include <QTest>

namespace {

constexpr int kTimeout = 20000;

struct Window {
    UlmoraApp app;
    TenantsScreen* page = new TenantsScreen;
    Window()
    {
        app.setHome(page);
        app.resize(1100, 800);
        app.layers()->snackBars()->setAutoHideMs(60000);
        app.show();
    }
    template <class T>
    T* top() const
    {
        return qobject_cast<T*>(app.navigator()->topRoute());
    }
};

void addTenant(const QString& workspaceId, const QString& name, const QString& phone)
{
    LiveClient::runSql(
        QStringLiteral("insert into public.tenants (workspace_id, full_name, phone) values "
                       "(:'ws', :'name', nullif(:'phone', ''));\n"),
        {{QStringLiteral("ws"), workspaceId}, {QStringLiteral("name"), name}, {QStringLiteral("phone"), phone}});
}

QList<TenantRow*> rows(TenantsScreen* page)
{
    return page->list() ? page->list()->findChildren<TenantRow*>() : QList<TenantRow*>{};
}

QStringList names(TenantsScreen* page)
{
    QStringList shown;
    for (TenantRow* row : rows(page)) {
        shown << row->tenant().fullName;
    }
    return shown;
}

TenantRow* rowOf(TenantsScreen* page, const QString& name)
{
    for (TenantRow* row : rows(page)) {
        if (row->tenant().fullName == name) {
            return row;
        }
    }
    return nullptr;
}

void search(TenantsScreen* page, const QString& text)
{
    page->searchField()->lineEdit()->clear();
    QTest::keyClicks(page->searchField()->lineEdit(), text);
}

void archive(TenantRow* row)
{
    row->menuButton()->findChild<QAction*>(QStringLiteral("tenantArchive"))->trigger();
}

} // namespace

class LiveTestTenantsScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyWorkspaceInvitesTheFirstTenant()
    {
        LiveSignIn::sharedOwner(QStringLiteral("tenants-empty"));
        Window window;
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), TenantsScreen::LoadStatus::loaded, kTimeout);
        QVERIFY(window.page->emptyTenants()->isVisible());
        QCOMPARE(window.page->emptyTenants()->title(), QStringLiteral("No tenants added yet."));
        QVERIFY(!window.page->searchField()->isVisible());

        window.page->emptyTenants()->button()->click();
        auto* dialog = window.top<TenantFormDialog>();
        QVERIFY(dialog);
        QTest::keyClicks(dialog->nameField()->lineEdit(), QStringLiteral(" Meera Shah "));
        QTest::keyClicks(dialog->phoneField()->lineEdit(), QStringLiteral("   "));
        dialog->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(names(window.page), QStringList{QStringLiteral("Meera Shah")}, kTimeout);
        QCOMPARE(window.page->tenants().first().phone, std::nullopt);
        QCOMPARE(rows(window.page).first()->subtitleLabel()->text(), QStringLiteral("No active tenancy"));
        QVERIFY(window.page->searchField()->isVisible());
    }

    void rowsSearchAndEdits()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("tenants-list"));
        addTenant(owner.workspaceId, QStringLiteral("Older Tenant"), QStringLiteral("90000"));
        LedgerSeed::addTenancy(owner.workspaceId, QDate(2024, 1, 1),
                               500000); // "Asha Rao" in Lake View, A-101
        Window window;
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), TenantsScreen::LoadStatus::loaded, kTimeout);
        QCOMPARE(names(window.page), (QStringList{"Asha Rao", "Older Tenant"}));
        TenantRow* asha = rowOf(window.page, QStringLiteral("Asha Rao"));
        QCOMPARE(asha->subtitleLabel()->text(), QStringLiteral("Lake View • A-101"));
        QVERIFY(asha->badge());
        QCOMPARE(rowOf(window.page, QStringLiteral("Older Tenant"))->subtitleLabel()->text(), QStringLiteral("90000"));

        // The unit label finds the tenant living there; case and spaces do not matter.
        search(window.page, QStringLiteral(" a-101 "));
        QCOMPARE(names(window.page), QStringList{QStringLiteral("Asha Rao")});
        search(window.page, QStringLiteral("9000"));
        QCOMPARE(names(window.page), QStringList{QStringLiteral("Older Tenant")});
        search(window.page, QStringLiteral("nobody"));
        auto* none = qobject_cast<AppEmptyState*>(window.page->list());
        QVERIFY(none);
        QCOMPARE(none->message(), QStringLiteral("No matching tenants."));
        search(window.page, QString());

        // Adding appends below; a tap on a row edits it in place.
        window.page->addButton()->click();
        auto* dialog = window.top<TenantFormDialog>();
        QTest::keyClicks(dialog->nameField()->lineEdit(), QStringLiteral("Newest"));
        dialog->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(names(window.page), (QStringList{"Asha Rao", "Older Tenant", "Newest"}), kTimeout);

        QTest::mouseClick(rowOf(window.page, QStringLiteral("Older Tenant")), Qt::LeftButton);
        dialog = window.top<TenantFormDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), QStringLiteral("Edit tenant"));
        dialog->phoneField()->lineEdit()->clear();
        QTest::keyClicks(dialog->phoneField()->lineEdit(), QStringLiteral("91111"));
        dialog->submitButton()->click();
        QTRY_COMPARE_WITH_TIMEOUT(rowOf(window.page, QStringLiteral("Older Tenant"))->subtitleLabel()->text(),
                                  QStringLiteral("91111"), kTimeout);
        QCOMPARE(names(window.page), (QStringList{"Asha Rao", "Older Tenant", "Newest"}));
    }

    void archiveAsksAndKeepsTenantsInATenancy()
    {
        const LiveSignIn::Owner owner = LiveSignIn::sharedOwner(QStringLiteral("tenants-archive"));
        addTenant(owner.workspaceId, QStringLiteral("Leaving Soon"), QString());
        LedgerSeed::addTenancy(owner.workspaceId, QDate(2024, 1, 1), 500000); // "Asha Rao", active
        Window window;
        QTRY_COMPARE_WITH_TIMEOUT(window.page->status(), TenantsScreen::LoadStatus::loaded, kTimeout);

        archive(rowOf(window.page, QStringLiteral("Leaving Soon")));
        auto* confirm = window.top<ArchiveConfirmDialog>();
        QVERIFY(confirm);
        QCOMPARE(confirm->title(), QStringLiteral("Archive this tenant?"));
        QCOMPARE(confirm->text(), QStringLiteral("\"Leaving Soon\" will be removed from your active list. Nothing is "
                                                 "deleted — it can be reviewed later."));
        confirm->requestDismiss();
        QTRY_VERIFY(!window.top<ArchiveConfirmDialog>());
        QCoreApplication::sendPostedEvents(); // the archive action takes the answer in and ends
        QCOMPARE(rows(window.page).size(), 2);

        archive(rowOf(window.page, QStringLiteral("Asha Rao")));
        window.top<ArchiveConfirmDialog>()->findChild<AppButton*>(QStringLiteral("confirmAccept"))->click();
        SnackBarHost* snacks = SnackBarHost::of(window.page);
        QTRY_COMPARE_WITH_TIMEOUT(snacks->currentText(),
                                  QStringLiteral("This tenant has an active tenancy. End it before archiving."),
                                  kTimeout);
        QCOMPARE(rows(window.page).size(), 2);

        archive(rowOf(window.page, QStringLiteral("Leaving Soon")));
        window.top<ArchiveConfirmDialog>()->findChild<AppButton*>(QStringLiteral("confirmAccept"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(names(window.page), QStringList{QStringLiteral("Asha Rao")}, kTimeout);
    }
};

QTEST_MAIN(LiveTestTenantsScreen)
#include "live_test_tenants_screen.moc"
