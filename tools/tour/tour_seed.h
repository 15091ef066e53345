#pragma once

#include <QDate>
#include <QMap>
#include <QString>

// The workspaces the tour shows, each owned by a user of its own.
enum class TourWorkspace {
    empty,     // nothing yet
    one,       // one of everything: a property, a unit, a tenant and an active tenancy with its ledger
    many,      // a portfolio: several properties, occupied and vacant units, every rent status,
               // a long ledger, closed tenancies that still owe and tenant credits
    closedOne, // one closed tenancy that still owes and one tenant credit
};

struct TourAccount {
    QString email;
    QString password;
    QString workspaceId;
};

// Names the tour looks records up by.
namespace TourNames {
inline const QString kMainTenant = QStringLiteral("Asha Rao");
inline const QString kMainUnit = QStringLiteral("A-101");
inline const QString kMainProperty = QStringLiteral("Lake View Residency");
inline const QString kVacantUnit = QStringLiteral("B-202");
inline const QString kOwingTenant = QStringLiteral("Rohan Mehta");
inline const QString kCreditTenant = QStringLiteral("Kavya Nair");
} // namespace TourNames

// Fills the tour's workspaces through the program's own repositories on the shared client, signing
// up one user for each (the back end must confirm sign-ups at once). The shared client is left
// signed out.
QMap<TourWorkspace, TourAccount> seedTourWorkspaces(const QDate& today);
