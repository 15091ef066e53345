#pragma once

#include "app/navigation/app_destination.h"
#include "features/reports/domain/export_format.h"

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class DesktopShell;
class Page;
class QWidget;
class UlmoraApp;
class TimedSaveDialogs;

// The program's window, signed in and showing the shell, driven offscreen as a person would: it
// chooses a destination in the shell, pushes a page or presses a page's button, and waits until the
// window has settled. Settled is: no request of the client in flight, no loading spinner shown, the
// layouts done and the window painted, and it stays so for a moment (an answer may lead to the next
// request only a few turns of the event loop later). A visit's time runs from the choice to the
// first moment of that quiet. A page that shows an error instead of its content fails the visit.
class PageVisits {
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // One export or backup: until the save dialog was asked, until the page showed it saved, the
    // file it wrote and the page's message; for the backup, when each stage of its progress line
    // first showed (the text up to its first colon or ellipsis, from the press).
    struct Export {
        Milliseconds untilSaveDialog{};
        Milliseconds untilSaved{};
        qint64 bytes = 0;
        bool saved = false;
        QString message;
        std::vector<std::pair<QString, Milliseconds>> stages;
    };

    // `workspaceId` of the signed-in user of the process's client; files are written to `folder`.
    PageVisits(QString workspaceId, QString folder);
    ~PageVisits();
    PageVisits(const PageVisits&) = delete;
    PageVisits& operator=(const PageVisits&) = delete;

    // A destination made afresh: from the shell's selection until it has settled.
    Milliseconds showDestination(AppDestinationId destination);
    // The tenancy rent page of the first tenant, pushed over the shell, until it has settled.
    Milliseconds showTenancyRent();
    // The Rent Charges report page, from its card on the reports page, until it has settled.
    Milliseconds showRentChargesReport();
    // The backup page, from its button on the settings page, until it has settled.
    Milliseconds showBackup();
    // Back to the shell alone: the pushed page closed.
    void leavePushedPage();
    // The window left alone until the program has handed back the memory its large work freed (it
    // waits for a quiet moment first): what is resident then is what it keeps.
    void idleUntilFreedMemoryIsReleased();

    // Rent Charges, all time, generated in `format` and saved.
    Export exportRentCharges(ExportFormat format);
    // The full backup, downloaded and saved.
    Export downloadBackup();

private:
    Milliseconds timeUntilSettled(const std::function<void()>& action);
    void settle();
    bool busy() const;
    void failOnErrorShown() const;
    void pump(int milliseconds) const;
    template <class P>
    P* shownPage() const;
    Export runUntil(const std::function<void()>& press, const std::function<std::optional<bool>()>& outcome,
                    const std::function<QString()>& message, const std::function<QString()>& progress = {});

    QString m_workspaceId;
    QString m_folder;
    std::shared_ptr<TimedSaveDialogs> m_dialogs;
    std::unique_ptr<UlmoraApp> m_window;
    DesktopShell* m_shell = nullptr;
};
