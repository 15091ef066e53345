#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// A one-off charge of a tenancy. Its stored status is checked when read but not kept.
struct OtherCharge {
    QString id;
    QString chargeId;
    QString description;
    qint64 amountMinorUnits = 0;
    QDate chargeDate;
    QDateTime createdAt;
};
