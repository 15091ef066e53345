#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QtGlobal>

// Text forms shared by the report writers, receipts and statements. No locale is used.
class ReportDocument {
public:
    ReportDocument() = delete;

    // Paise as "₹12,34,567.89", "-" before a negative amount: formatRupeesWithPaise (money_format.h).
    static QString formatRupeeSymbol(qint64 paise);
    // Paise as plain "1234567.89", "-" before a negative amount: formatPlainRupeesWithPaise.
    static QString formatRupeeDecimal(qint64 paise);

    // The date's own calendar fields as YYYY-MM-DD (at least four digits of year).
    static QString formatIsoDate(const QDate& date);
    static QString formatIsoDate(const QDateTime& dateTime) { return formatIsoDate(dateTime.date()); }
    // The shortest decimal text that reads back as the same number, always with a digit after the
    // point: 12.5 as "12.5", twelve as "12.0", a million as "1000000.0".
    static QString formatDecimal(double value);
};
