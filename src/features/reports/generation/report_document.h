#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Text forms shared by the report writers, receipts and statements. No locale is used.
class ReportDocument {
public:
    ReportDocument() = delete;

    // The date's own calendar fields as YYYY-MM-DD (at least four digits of year).
    static QString formatIsoDate(const QDate& date);
    static QString formatIsoDate(const QDateTime& dateTime) { return formatIsoDate(dateTime.date()); }
    // The shortest decimal text that reads back as the same number, always with a digit after the
    // point: 12.5 as "12.5", twelve as "12.0", a million as "1000000.0".
    static QString formatDecimal(double value);
};
