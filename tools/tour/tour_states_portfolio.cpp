// The tour's states of the signed-out pages and the portfolio: dashboard, properties, units, tenants,
// settings and backup.

#include "tour_states.h"

#include "app/navigation/desktop_shell.h"
#include "core/widgets/app_button.h"
#include "core/widgets/app_dropdown.h"
#include "features/auth/presentation/create_account_screen.h"
#include "features/auth/presentation/create_workspace_screen.h"
#include "features/auth/presentation/forgot_password_screen.h"
#include "features/auth/presentation/gate_pages.h"
#include "features/auth/presentation/reset_password_screen.h"
#include "features/auth/presentation/sign_in_screen.h"
#include "features/properties/presentation/properties_screen.h"
#include "features/settings/presentation/settings_screen.h"
#include "features/tenants/presentation/tenants_screen.h"
#include "features/units/presentation/units_screen.h"
#include "production/supabase/repositories/supabase_auth_repository.h"
#include "production/supabase/repositories/supabase_workspace_repository.h"
#include "production/supabase/supabase_initializer.h"
#include "tour_stage.h"

namespace {

SupabaseAuthRepository& authRepository()
{
    static SupabaseAuthRepository auth(SupabaseInitializer::client());
    return auth;
}

SupabaseWorkspaceRepository& workspaceRepository()
{
    static SupabaseWorkspaceRepository workspaces(SupabaseInitializer::client());
    return workspaces;
}

template <class P>
P* destinationPage(TourStage& stage, AppDestinationId destination)
{
    return requirePage<P>(stage.showDestination(destination));
}

void addSignedOut(QList<TourState>& states)
{
    const auto signIn = [](TourStage& stage) {
        return stage.showAlone(std::make_unique<SignInScreen>(
            authRepository(), [] {}, [] {}));
    };
    const auto signedOut = [&states](const char* page, const char* state, std::function<void(TourStage&)> open) {
        addState(states, page, state, std::nullopt, std::move(open));
    };
    signedOut("sign-in", "empty", [signIn](TourStage& s) { signIn(s); });
    signedOut("sign-in", "field-errors", [signIn](TourStage& s) {
        signIn(s);
        s.press(QStringLiteral("submitButton"));
    });
    signedOut("sign-in", "server-error", [signIn](TourStage& s) {
        auto* page = requirePage<SignInScreen>(signIn(s));
        s.type(page->emailField(), QStringLiteral("nobody-here@example.com"));
        s.type(page->passwordField(), QStringLiteral("not the password"));
        s.press(QStringLiteral("submitButton"));
        s.settle();
    });
    signedOut("create-account", "field-errors", [](TourStage& s) {
        s.showAlone(std::make_unique<CreateAccountScreen>(authRepository(), [] {}));
        s.press(QStringLiteral("submitButton"));
    });
    signedOut("forgot-password", "field-errors", [](TourStage& s) {
        s.showAlone(std::make_unique<ForgotPasswordScreen>(
            authRepository(), [](const QString&) {}, [] {}));
        s.press(QStringLiteral("submitButton"));
    });
    signedOut("reset-password", "field-errors", [](TourStage& s) {
        s.showAlone(std::make_unique<ResetPasswordScreen>(
            authRepository(), QStringLiteral("asha.rao@example.com"), [] {}, [] {}));
        s.press(QStringLiteral("submitButton"));
    });
    signedOut("create-workspace", "field-errors", [](TourStage& s) {
        s.showAlone(
            std::make_unique<CreateWorkspaceScreen>(workspaceRepository(), authRepository(), [](const Workspace&) {}));
        s.press(QStringLiteral("submitButton"));
    });
    signedOut("workspace-check-error", "shown",
              [](TourStage& s) { s.showAlone(std::make_unique<WorkspaceCheckErrorScreen>([] {}, [] {})); });
}

} // namespace

void addDestinationStates(QList<TourState>& states, const QString& page, AppDestinationId destination)
{
    const QList<std::pair<QString, TourWorkspace>> loaded = {
        {QStringLiteral("empty"), TourWorkspace::empty},
        {QStringLiteral("one-row"), TourWorkspace::one},
        {QStringLiteral("many-rows"), TourWorkspace::many},
    };
    for (const auto& [state, workspace] : loaded)
        states << TourState{page, state, workspace, [destination](TourStage& s) { s.showDestination(destination); }};
    states << TourState{page, QStringLiteral("loading"), TourWorkspace::one,
                        [destination](TourStage& s) { s.showDestination(destination, BackendGate::Mode::hold); }};
    states << TourState{page, QStringLiteral("load-error"), TourWorkspace::one,
                        [destination](TourStage& s) { s.showDestination(destination, BackendGate::Mode::refuse); }};
}

namespace {

// A state of the portfolio with many rows.
void onMany(QList<TourState>& states, const char* page, const char* state, std::function<void(TourStage&)> open)
{
    addState(states, page, state, TourWorkspace::many, std::move(open));
}

void addProperties(QList<TourState>& states)
{
    addDestinationStates(states, QStringLiteral("properties"), AppDestinationId::properties);
    const auto page = [](TourStage& s) { return destinationPage<PropertiesScreen>(s, AppDestinationId::properties); };
    onMany(states, "property-form", "empty", [page](TourStage& s) { s.started(page(s)->addProperty()); });
    onMany(states, "property-form", "field-errors", [page](TourStage& s) {
        s.started(page(s)->addProperty());
        s.submitDialog();
    });
    onMany(states, "property-archive", "confirm", [page](TourStage& s) {
        // A property without occupied units: the page asks before archiving it.
        PropertiesScreen* screen = page(s);
        for (const Property& property : screen->properties()) {
            if (property.occupiedUnits == 0) {
                s.started(screen->archiveProperty(property));
                break;
            }
        }
    });
}

void addUnits(QList<TourState>& states)
{
    addDestinationStates(states, QStringLiteral("units"), AppDestinationId::units);
    const auto page = [](TourStage& s) { return destinationPage<UnitsScreen>(s, AppDestinationId::units); };
    onMany(states, "units", "of-one-property", [](TourStage& s) {
        // As "View Units" on a property card leaves it.
        auto* properties = destinationPage<PropertiesScreen>(s, AppDestinationId::properties);
        properties->viewUnits(properties->properties().value(2));
        s.settle();
    });
    onMany(states, "unit-form", "empty", [page](TourStage& s) { s.started(page(s)->addUnit()); });
    onMany(states, "unit-form", "field-errors", [page](TourStage& s) {
        s.started(page(s)->addUnit());
        s.type(QStringLiteral("rentField"), QStringLiteral("15,000"));
        s.submitDialog();
    });
    onMany(states, "unit-form", "save-failed", [page](TourStage& s) {
        // A label the property already has: the back end refuses it.
        UnitsScreen* units = page(s);
        const RentalUnit taken = s.unit(TourNames::kMainUnit);
        s.started(units->addUnit());
        s.find<AppDropdown>(QStringLiteral("propertyDropdown"))->setCurrentId(taken.propertyId);
        s.type(QStringLiteral("labelField"), taken.label);
        s.type(QStringLiteral("rentField"), QStringLiteral("15000"));
        s.submitDialog();
    });
    onMany(states, "unit-form", "edit",
           [page](TourStage& s) { s.started(page(s)->editUnit(s.unit(TourNames::kMainUnit))); });
    onMany(states, "tenancy-form", "empty",
           [page](TourStage& s) { s.started(page(s)->tapUnit(s.unit(TourNames::kVacantUnit))); });
    onMany(states, "tenancy-form", "field-errors", [page](TourStage& s) {
        s.started(page(s)->tapUnit(s.unit(TourNames::kVacantUnit)));
        s.type(QStringLiteral("rentField"), QStringLiteral("twelve"));
        s.type(QStringLiteral("dueDayField"), QStringLiteral("32"));
        s.submitDialog();
    });
    onMany(states, "tenancy-form-new-tenant", "field-errors", [page](TourStage& s) {
        s.started(page(s)->tapUnit(s.unit(TourNames::kVacantUnit)));
        s.press(QStringLiteral("addTenantButton"));
        s.submitDialog();
    });
    onMany(states, "date-picker", "shown", [page](TourStage& s) {
        s.started(page(s)->tapUnit(s.unit(TourNames::kVacantUnit)));
        s.press(QStringLiteral("startDateField"));
    });
    onMany(states, "tenancy-details", "shown",
           [page](TourStage& s) { s.started(page(s)->tapUnit(s.unit(TourNames::kMainUnit))); });
    onMany(states, "tenancy-details", "ending", [page](TourStage& s) {
        s.started(page(s)->tapUnit(s.unit(TourNames::kMainUnit)));
        s.press(QStringLiteral("endTenancyButton"));
    });
    // Its deposit is still held: the dialog lists the money and leads to the move-out settlement.
    onMany(states, "tenancy-details", "money-to-settle", [page](TourStage& s) {
        s.started(page(s)->tapUnit(s.unit(TourNames::kMainUnit)));
        s.press(QStringLiteral("endTenancyButton"));
        s.press(QStringLiteral("confirmEndButton"));
        s.settle();
    });
    onMany(states, "unit-archive", "confirm",
           [page](TourStage& s) { s.started(page(s)->archiveUnit(s.unit(TourNames::kVacantUnit))); });
}

void addTenants(QList<TourState>& states)
{
    addDestinationStates(states, QStringLiteral("tenants"), AppDestinationId::tenants);
    const auto page = [](TourStage& s) { return destinationPage<TenantsScreen>(s, AppDestinationId::tenants); };
    onMany(states, "tenant-form", "field-errors", [page](TourStage& s) {
        s.started(page(s)->addTenant());
        s.submitDialog();
    });
    onMany(states, "tenant-form", "edit",
           [page](TourStage& s) { s.started(page(s)->editTenant(s.tenant(TourNames::kMainTenant))); });
}

void addSettings(QList<TourState>& states)
{
    states << TourState{QStringLiteral("settings"), QStringLiteral("shown"), TourWorkspace::one,
                        [](TourStage& s) { s.showDestination(AppDestinationId::settings); }};
    const QList<std::pair<QString, BackendGate::Mode>> backup = {
        {QStringLiteral("loaded"), BackendGate::Mode::pass},
        {QStringLiteral("loading"), BackendGate::Mode::hold},
        {QStringLiteral("load-error"), BackendGate::Mode::refuse},
    };
    for (const auto& [state, mode] : backup) {
        states << TourState{QStringLiteral("backup"), state, TourWorkspace::many, [mode](TourStage& s) {
                                auto* settings = destinationPage<SettingsScreen>(s, AppDestinationId::settings);
                                s.open([&s, settings] { s.press(settings->backupButton()); }, mode);
                            }};
    }
}

} // namespace

void addPortfolioStates(QList<TourState>& states)
{
    addSignedOut(states);
    addDestinationStates(states, QStringLiteral("dashboard"), AppDestinationId::dashboard);
    addProperties(states);
    addUnits(states);
    addTenants(states);
    addSettings(states);
}
