#pragma once

#include "app/navigation/app_destination.h"
#include "backend_gate.h"
#include "production/entities/payment.h"
#include "production/entities/rental_unit.h"
#include "production/entities/tenancy.h"
#include "production/entities/tenant.h"
#include "production/entities/tenant_credit.h"
#include "tour_catalogue.h"
#include "tour_seed.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class AppTextField;
class QAbstractButton;
class QScrollArea;
class DesktopShell;
class Overlay;
class Page;
class QWidget;
class Route;
class UlmoraApp;

// The window the tour shows its states in, signed in as the owner of one of the tour's workspaces,
// and the helpers a state uses to get there: showing a destination or pushing a page while the gate
// in front of the back end passes, holds or refuses, waiting until the window has settled, looking
// seeded records up and pressing and typing as a person would.
class TourStage {
public:
    static constexpr int kHeight = 800;

    TourStage(QMap<TourWorkspace, TourAccount> accounts, BackendGate& gate);
    ~TourStage();
    TourStage(const TourStage&) = delete;
    TourStage& operator=(const TourStage&) = delete;

    UlmoraApp& window() const { return *m_window; }
    BackendGate& gate() const { return m_gate; }

    // Brings the window into `state`: reset, signed in as the state asks, then the state's steps.
    void enter(const TourState& state);

    // Back to the bare home of the signed-in workspace: every pushed page and dialog closed, the gate
    // passing.
    void reset();

    // Resizes the window to `width` × kHeight and lets the layouts follow.
    void resize(int width);

    // Signs the owner of `workspace` in, when another is, and shows the shell.
    void signIn(TourWorkspace workspace);

    // The shell showing `destination` made afresh, once loaded — or, with the gate holding, once its
    // first request waits, or with the gate refusing, once its failure shows.
    Page* showDestination(AppDestinationId destination, BackendGate::Mode mode = BackendGate::Mode::pass);
    // Runs a page's action (one that opens a page or a dialog) once the gate is in `mode`, and waits
    // likewise.
    void open(const std::function<void()>& action, BackendGate::Mode mode = BackendGate::Mode::pass);
    // Pushes the page that `make` builds (built once the gate is in `mode`) and waits likewise.
    Page* push(const std::function<std::unique_ptr<Page>()>& make, BackendGate::Mode mode = BackendGate::Mode::pass);
    // A page shown without the shell (a signed-out page) as the window's only route.
    Page* showAlone(std::unique_ptr<Page> page);

    // Waits until no request is in flight and no loading spinner shows.
    void settle();
    // After an action was started (a page's coroutine that opens a dialog, given here only to be
    // let go of): lets it get as far as it goes without the user.
    template <class Started>
    void started(Started&&)
    {
        settle();
    }

    DesktopShell* shell() const;
    // The scroll area of the shown page that scrolls it up and down, when its content is taller than
    // the window (none while a dialog is open).
    QScrollArea* pageScrollArea() const;
    Route* topRoute() const;
    Overlay* topOverlay() const;
    // The widget of the top route named `name` (the first visible one), or a failure.
    QWidget* find(const QString& name) const;
    template <class T>
    T* find(const QString& name) const
    {
        return requireType<T>(find(name), name);
    }

    // A click on a button; the accessible press action of anything else.
    void press(QWidget* widget);
    void press(const QString& name) { press(find(name)); }
    // The shown button of the top route that reads `text`, or a failure.
    QAbstractButton* button(const QString& text) const;
    void type(AppTextField* field, const QString& text);
    void type(const QString& fieldName, const QString& text);
    // Presses the top dialog's submit button (the last button of its actions) and lets it answer.
    void submitDialog();

    // The seeded records of the signed-in workspace.
    const TourAccount& account() const;
    Tenant tenant(const QString& fullName);
    RentalUnit unit(const QString& label);
    RentalUnit unitOf(const Tenancy& tenancy);
    Tenancy tenancyOf(const QString& tenantName);
    QList<Payment> payments(const QString& tenancyId);
    TenantCredit creditOf(const QString& tenantName);

private:
    template <class T>
    static T* requireType(QWidget* widget, const QString& name)
    {
        T* typed = qobject_cast<T*>(widget);
        if (!typed)
            failWrongType(name);
        return typed;
    }
    [[noreturn]] static void failWrongType(const QString& name);

    void waitFor(BackendGate::Mode mode);
    bool loadingShown() const;
    void pump(int milliseconds) const;

    QMap<TourWorkspace, TourAccount> m_accounts;
    BackendGate& m_gate;
    std::unique_ptr<UlmoraApp> m_window;
    std::optional<TourWorkspace> m_signedIn;
    DesktopShell* m_shell = nullptr;
};
