#pragma once

// The figures a landlord expects to see during the month the walk plays through, worked out from
// the dates and the agreed terms alone, as a person would with a calendar and a calculator. The
// walk compares every screen and file with these, not with the program's own arithmetic.

#include <QDate>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

namespace LandlordMonth {

// Money -------------------------------------------------------------------------------------------

// `numerator / denominator` of `amount`, halves rounded away from zero (all three not negative).
inline qint64 share(qint64 amount, qint64 numerator, qint64 denominator)
{
    return (2 * amount * numerator + denominator) / (2 * denominator);
}

inline QString groupedDigits(qint64 value)
{
    QString digits = QString::number(value);
    if (digits.size() <= 3)
        return digits;
    QString grouped = digits.right(3);
    digits.chop(3);
    while (digits.size() > 2) {
        grouped.prepend(QLatin1Char(',') + digits.right(2));
        digits.chop(2);
    }
    return digits + QLatin1Char(',') + grouped;
}

// "₹12,34,567": whole rupees, halves away from zero (what most page figures show).
inline QString rupees(qint64 paise)
{
    const qint64 whole = (std::llabs(paise) + 50) / 100;
    return (paise < 0 && whole > 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + groupedDigits(whole);
}

// "₹12,34,567": whole rupees with the paise dropped (the dashboard and the property cards).
inline QString truncatedRupees(qint64 paise)
{
    const qint64 whole = std::llabs(paise) / 100;
    return (paise < 0 && whole > 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + groupedDigits(whole);
}

// "₹12,34,567.89": rupees and paise (payments, receipts, reports, statements).
inline QString rupeesAndPaise(qint64 paise)
{
    const qint64 magnitude = std::llabs(paise);
    return (paise < 0 ? QStringLiteral("-₹") : QStringLiteral("₹")) + groupedDigits(magnitude / 100) +
           QLatin1Char('.') + QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// "12345.67": the plain decimal of the CSV files.
inline QString plainDecimal(qint64 paise)
{
    const qint64 magnitude = std::llabs(paise);
    return (paise < 0 ? QStringLiteral("-") : QString()) + QString::number(magnitude / 100) + QLatin1Char('.') +
           QStringLiteral("%1").arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

// Dates ---------------------------------------------------------------------------------------------

// "5 Mar 2026", as the rent rows and previews write dates.
inline QString shortDate(const QDate& date)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(QLatin1String(months[date.month() - 1])).arg(date.year());
}

// "05/03/2026", as receipts and statements write dates.
inline QString slashDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

inline QDate firstOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), 1);
}

inline QDate lastOfMonth(const QDate& date)
{
    return QDate(date.year(), date.month(), date.daysInMonth());
}

// Rent ----------------------------------------------------------------------------------------------

// A tenancy's monthly terms: rent falls due on its due day, or on the day of the month it started,
// the month's last day standing in for a day the month does not have.
struct Terms {
    QDate start;
    qint64 rent = 0; // paise
    std::optional<int> dueDay;

    int anchorDay() const { return dueDay.value_or(start.day()); }

    QDate dueDateIn(const QDate& anyDayOfMonth) const
    {
        const QDate first = firstOfMonth(anyDayOfMonth);
        return QDate(first.year(), first.month(), std::min(anchorDay(), first.daysInMonth()));
    }
    // The first due date on or after the start.
    QDate firstDueDate() const
    {
        const QDate inStartMonth = dueDateIn(start);
        return inStartMonth >= start ? inStartMonth : dueDateIn(start.addMonths(1));
    }
    // The start of the rent cycle `day` falls in: the latest due date not after it.
    QDate cycleStartOf(const QDate& day) const
    {
        const QDate thisMonth = dueDateIn(day);
        return thisMonth <= day ? thisMonth : dueDateIn(firstOfMonth(day).addMonths(-1));
    }
    QDate nextDueDateAfter(const QDate& cycleStart) const { return dueDateIn(firstOfMonth(cycleStart).addMonths(1)); }
};

struct Charge {
    QDate due;
    qint64 amount = 0;
    std::optional<QDate> partPeriodEnd = std::nullopt; // the last day of a first part-period
};

// What has fallen due by `today`, oldest first: a start between two due dates first owes the days up
// to the first due date, at the rent times those days over the days of the cycle they lie in; then
// the whole rent on every due date from the start to today.
inline QList<Charge> chargesDueBy(const Terms& terms, const QDate& today)
{
    QList<Charge> charges;
    const QDate firstDue = terms.firstDueDate();
    if (firstDue > terms.start) {
        const QDate cycleStart = terms.dueDateIn(firstOfMonth(firstDue).addMonths(-1));
        const qint64 part = share(terms.rent, terms.start.daysTo(firstDue), cycleStart.daysTo(firstDue));
        if (part >= 1 && terms.start <= today)
            charges.append({terms.start, part, firstDue.addDays(-1)});
    }
    for (QDate month = firstOfMonth(terms.start); month <= today; month = month.addMonths(1)) {
        const QDate due = terms.dueDateIn(month);
        if (due >= terms.start && due <= today)
            charges.append({due, terms.rent});
    }
    return charges;
}

// The rent for the cycle of `moveOut` up to and including that day.
inline qint64 proratedTo(const Terms& terms, const QDate& moveOut)
{
    const QDate scheduled = terms.cycleStartOf(moveOut);
    const QDate from = std::max(scheduled, terms.start);
    return share(terms.rent, from.daysTo(moveOut) + 1, scheduled.daysTo(terms.nextDueDateAfter(scheduled)));
}

// The ledger ------------------------------------------------------------------------------------------

// One charge as the landlord keeps it: when it is dated (a rent charge by its due date, a bill by
// its period end, a fee or another charge by its day), what it is for and what was paid on it.
struct Owed {
    QString label; // "Rent", "Electricity", "Late fee" or the charge's description
    QDate date;
    qint64 amount = 0;
    qint64 paid = 0;
    bool waived = false;                               // a late fee let go: no longer owed
    std::optional<QDate> partPeriodEnd = std::nullopt; // rent of a first part-period, to this day
    qint64 takenOffAtEnd = 0; // what the tenancy's end gave back of it: never owed for its month

    qint64 outstanding() const { return waived ? 0 : std::max<qint64>(amount - paid, 0); }
    // "PAID", "PARTIAL", "PENDING" or "OVERDUE" on `today`: rent not paid at all is overdue from the
    // day after its due date; a partly paid charge stays partly paid.
    QString status(const QDate& today) const
    {
        if (paid >= amount)
            return QStringLiteral("PAID");
        if (paid > 0)
            return QStringLiteral("PARTIAL");
        return date < today ? QStringLiteral("OVERDUE") : QStringLiteral("PENDING");
    }
};

// What a payment of `amount` pays on each open charge, oldest first (charges of one date in the
// order given), each up to what it still owes; the charges take the payment in. The amounts in the
// order they were paid, with the charge each went to.
struct Part {
    Owed* charge;
    qint64 amount;
};
inline QList<Part> pay(QList<Owed*> charges, qint64 amount)
{
    std::stable_sort(charges.begin(), charges.end(), [](const Owed* a, const Owed* b) { return a->date < b->date; });
    QList<Part> parts;
    for (Owed* charge : charges) {
        const qint64 part = std::min(amount, charge->outstanding());
        if (part < 1)
            continue;
        charge->paid += part;
        amount -= part;
        parts.append({charge, part});
    }
    return parts;
}

template <class Charges>
qint64 outstandingOf(const Charges& charges)
{
    qint64 sum = 0;
    for (const Owed& charge : charges)
        sum += charge.outstanding();
    return sum;
}

inline QList<Owed*> pointersTo(std::vector<Owed>& charges)
{
    QList<Owed*> out;
    for (Owed& charge : charges)
        out.append(&charge);
    return out;
}

// One tenant's rent as the month's figures count it: rent only, bills and fees aside.
struct RentPosition {
    qint64 balance = 0;      // still owed on rent not paid in full
    qint64 dueThisMonth = 0; // rent due in today's month
    qint64 collectedThisMonth = 0;
    qint64 pending = 0;  // owed on rent pending or partly paid
    qint64 overdue = 0;  // owed on overdue rent
    QString worstStatus; // "OVERDUE" before "PARTIAL" before "PENDING" before "PAID"; empty without rent
    QDate worstDue;      // the latest due date among the rent of that status
};

template <class Charges>
RentPosition rentPositionOf(const Charges& rent, const QDate& today)
{
    static const QStringList rank = {QStringLiteral("PAID"), QStringLiteral("PENDING"), QStringLiteral("PARTIAL"),
                                     QStringLiteral("OVERDUE")};
    RentPosition p;
    for (const Owed& charge : rent) {
        const QString status = charge.status(today);
        if (p.worstStatus.isEmpty() || rank.indexOf(status) > rank.indexOf(p.worstStatus) ||
            (status == p.worstStatus && charge.date > p.worstDue)) {
            p.worstStatus = status;
            p.worstDue = charge.date;
        }
        if (charge.date.year() == today.year() && charge.date.month() == today.month()) {
            const qint64 owedForIt = charge.amount - charge.takenOffAtEnd;
            p.dueThisMonth += owedForIt;
            p.collectedThisMonth += std::min(owedForIt, charge.paid - charge.takenOffAtEnd);
        }
        if (status == QLatin1String("PAID"))
            continue;
        p.balance += charge.amount - charge.paid;
        (status == QLatin1String("OVERDUE") ? p.overdue : p.pending) += charge.amount - charge.paid;
    }
    return p;
}

// Late fees -----------------------------------------------------------------------------------------

// A percentage of the rent still owed once the grace days after its due date have passed, in
// hundredths of a percent (2.5 % is 250).
struct FeeTerms {
    qint64 hundredthsOfPercent = 0;
    int graceDays = 0;

    bool applies(const QDate& due, const QDate& today) const { return today > due.addDays(graceDays); }
    qint64 feeOn(qint64 owed) const { return share(owed, hundredthsOfPercent, 10000); }
};

// Meters ----------------------------------------------------------------------------------------------

// Units used (readings in thousandths) times the rate per unit in paise, halves away from zero, plus
// the fixed charge.
inline qint64 meteredBill(qint64 previousMilli, qint64 currentMilli, qint64 ratePaise, qint64 fixedPaise)
{
    return share(currentMilli - previousMilli, ratePaise, 1000) + fixedPaise;
}

} // namespace LandlordMonth
