#pragma once

// How the walk works the window: typing, pressing what a person presses, picking dates, waiting
// for what opens, and reading back what the pages show and what was saved.

#include "core/widgets/app_status_badge.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/stat_tile.h"
#include "features/dashboard/presentation/dashboard_kpi_card.h"
#include "features/rent/presentation/record_payment_dialog.h"
#include "features/rent/presentation/rent_screen.h"
#include "features/rent/presentation/tenancy_rent_screen.h"
#include "features/rent/presentation/widgets/rent_charge_row.h"
#include "features/rent/presentation/widgets/rent_kpi_card.h"
#include "features/rent/presentation/widgets/rent_tenancy_row.h"
#include "features/units/presentation/unit_row.h"
#include "features/units/presentation/units_screen.h"
#include "features/units/presentation/units_summary_strip.h"
#include "features/units/presentation/widgets/date_picker_field.h"
#include "platform/ui/date_picker_dialog.h"
#include "platform/ui/navigator.h"
#include "platform/ui/popup_menu_button.h"
#include "platform/ui/route.h"

#include "support/page_test_window.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QCoreApplication>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace LandlordMonth {

// Long enough for a loaded machine; every wait ends as soon as what it waits for is shown.
constexpr int kTimeout = 60000;

template <class T>
T* topOf(const Navigator* navigator)
{
    return qobject_cast<T*>(navigator->topRoute());
}

// The route of type T once it is on top; nullptr when none came in time.
template <class T>
T* awaitTop(const Navigator* navigator)
{
    T* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = topOf<T>(navigator)) != nullptr; }, kTimeout);
    return found;
}

// Lets the window finish what a change set going: widgets added to a shown page are shown at the
// next turn of the event loop, and a person looks only after that.
inline void catchUp()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

// Types into the field as a person does, over whatever it held: key by key, or, for a script the
// keyboard does not carry (Devanagari), through the input method.
inline void type(AppTextField* field, const QString& text)
{
    QLineEdit* edit = field->lineEdit();
    edit->selectAll();
    bool ascii = true;
    for (const QChar c : text)
        ascii = ascii && c.unicode() < 0x80;
    if (ascii) {
        QTest::keyClicks(edit, text);
        return;
    }
    QInputMethodEvent composed;
    composed.setCommitString(text);
    QCoreApplication::sendEvent(edit, &composed);
}

// The first button under `parent` that is shown and labelled `text`; nullptr when none is.
template <class Button = QAbstractButton>
Button* buttonLabelled(const QWidget* parent, const QString& text)
{
    catchUp();
    for (Button* button : parent->findChildren<Button*>()) {
        if (button->text() == text && button->isVisibleTo(parent))
            return button;
    }
    return nullptr;
}

// Waits until the work the page runs (an action and the reload that follows it) has ended: a press
// of an action that is still running is ignored, as a person's second press would be.
inline bool idle(const Route* page)
{
    return QTest::qWaitFor([&] { return page->tasks().liveTasks() == 0; }, kTimeout);
}

// Presses the shown button labelled `text`; false when there is none to press.
inline bool press(const QWidget* parent, const QString& text)
{
    QAbstractButton* button = buttonLabelled(parent, text);
    if (!button || !button->isEnabled())
        return false;
    button->click();
    return true;
}

// The first child named `objectName` that is shown within `parent`; nullptr when none is.
template <class T>
T* shown(const QWidget* parent, const QString& objectName)
{
    catchUp();
    return shownChild<T>(parent, objectName);
}

// The text of the first shown label named `objectName`, or "(none)".
inline QString shownText(const QWidget* parent, const QString& objectName)
{
    const QLabel* label = shown<QLabel>(parent, objectName);
    return label ? label->text() : QStringLiteral("(none)");
}

// The texts of every shown label named `objectName`, in widget order.
inline QStringList shownTexts(const QWidget* parent, const QString& objectName)
{
    catchUp();
    QStringList texts;
    for (const QLabel* label : parent->findChildren<QLabel*>(objectName)) {
        if (label->isVisibleTo(parent))
            texts.append(label->text());
    }
    return texts;
}

// Picks `date` in the field's date picker and presses "OK"; false when the picker did not open or
// the field does not show the date afterwards.
inline bool pickDate(const Navigator* navigator, DatePickerField* field, const QDate& date)
{
    field->openPicker();
    DatePickerDialog* picker = awaitTop<DatePickerDialog>(navigator);
    if (!picker)
        return false;
    picker->calendar()->setSelectedDate(date);
    QAbstractButton* ok = picker->findChild<QAbstractButton*>(QStringLiteral("datePickerOk"));
    if (!ok)
        return false;
    ok->click();
    return QTest::qWaitFor([&] { return field->date() == date && !topOf<DatePickerDialog>(navigator); }, kTimeout);
}

inline QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records of a CSV file (RFC 4180: quoted fields, doubled quotes, CRLF between records).
inline QList<QStringList> csvRecords(const QByteArray& bytes)
{
    const QString text = QString::fromUtf8(bytes);
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == QLatin1Char('"') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            record.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            record.append(field);
            records.append(record);
            record.clear();
            field.clear();
        } else if (c != QLatin1Char('\r')) {
            field += c;
        }
    }
    if (!field.isEmpty() || !record.isEmpty()) {
        record.append(field);
        records.append(record);
    }
    return records;
}

// A PDF page's text as a person reads it: ligatures such as "ﬁ" as their letters, white space simplified.
inline QString readAsText(const QString& extracted)
{
    QString text = extracted;
    for (const auto& [ligature, letters] :
         {std::pair{u'\uFB00', "ff"}, std::pair{u'\uFB01', "fi"}, std::pair{u'\uFB02', "fl"},
          std::pair{u'\uFB03', "ffi"}, std::pair{u'\uFB04', "ffl"}})
        text.replace(QChar(ligature), QLatin1String(letters));
    return text.simplified();
}

// The parts that `text` lacks, in order: each must follow the one before it.
inline QStringList missingInOrder(const QString& text, const QStringList& parts)
{
    QStringList missing;
    qsizetype at = 0;
    for (const QString& part : parts) {
        const qsizetype found = text.indexOf(part, at);
        if (found < 0)
            missing.append(part);
        else
            at = found + part.size();
    }
    return missing;
}

// Reading the pages ---------------------------------------------------------------------------------

inline RentTenancyRow* rentRowOf(const RentScreen* rent, const QString& tenant)
{
    catchUp();
    for (RentTenancyRow* row : rent->findChildren<RentTenancyRow*>()) {
        if (row->nameText() == tenant && row->isVisibleTo(rent))
            return row;
    }
    return nullptr;
}

// The overview's rows: "tenant | place | balance | badge".
inline QStringList rentRows(const RentScreen* rent)
{
    catchUp();
    QStringList rows;
    for (const RentTenancyRow* row : rent->findChildren<RentTenancyRow*>()) {
        if (row->isVisibleTo(rent))
            rows << QStringLiteral("%1 | %2 | %3 | %4")
                        .arg(row->nameText(), row->placeText(), row->balanceText(),
                             row->badge() ? row->badge()->text() : row->noChargesText());
    }
    return rows;
}

// The overview's five figures: "caption | value | note".
inline QStringList rentFigures(const RentScreen* rent)
{
    QStringList figures;
    for (int i = 0; i < 5; ++i)
        figures << QStringLiteral("%1 | %2 | %3")
                       .arg(rent->kpiCard(i)->caption(), rent->kpiCard(i)->value(), rent->kpiCard(i)->note());
    return figures;
}

// A tenancy's rent rows: "due date | outstanding | amount | badge".
inline QStringList rentChargeRows(const TenancyRentScreen* page)
{
    QStringList rows;
    for (const RentChargeRow* row : page->findChildren<RentChargeRow*>())
        rows << QStringLiteral("%1 | %2 | %3 | %4")
                    .arg(row->dueDateText(), row->outstandingText(), row->amountText(), row->badge()->text());
    return rows;
}

// The payment dialog's preview: "label · date | amount".
inline QStringList paymentPreview(const RecordPaymentDialog* dialog)
{
    const QStringList labels = shownTexts(dialog, QStringLiteral("previewLineLabel"));
    const QStringList amounts = shownTexts(dialog, QStringLiteral("previewLineAmount"));
    QStringList out;
    for (qsizetype i = 0; i < labels.size(); ++i)
        out << labels[i] + QStringLiteral(" | ") + amounts.value(i);
    return out;
}

inline UnitRow* unitRowOf(const UnitsScreen* units, const QString& label)
{
    if (!units->unitsList())
        return nullptr;
    for (UnitRow* row : units->unitsList()->findChildren<UnitRow*>()) {
        if (row->unit().label == label)
            return row;
    }
    return nullptr;
}

// The units page's strip: "caption=value".
inline QStringList unitsStrip(const UnitsScreen* units)
{
    QStringList out;
    for (const StatTile* tile : units->summaryStrip()->tiles())
        out << tile->caption() + QLatin1Char('=') + tile->value();
    return out;
}

inline void runMenuEntry(const UnitRow* row, const QString& entry)
{
    row->menuButton()->findChild<QAction*>(entry)->trigger();
}

// The dashboard's figure cards: "caption | value | note, note".
inline QStringList dashboardFigures(const QWidget* dashboard)
{
    QStringList out;
    for (const DashboardKpiCard* card : dashboard->findChildren<DashboardKpiCard*>())
        out << QStringLiteral("%1 | %2 | %3")
                   .arg(card->caption(), card->value(), card->notes().join(QStringLiteral(", ")));
    return out;
}

// The rows of a move-out card: "label | amount".
inline QStringList lineRows(const QWidget* card)
{
    QStringList rows;
    if (!card)
        return rows;
    catchUp();
    for (const QWidget* row : card->findChildren<QWidget*>(QStringLiteral("lineRow"))) {
        if (row->isVisibleTo(card))
            rows << row->findChild<QLabel*>(QStringLiteral("lineLabel"))->text() + QStringLiteral(" | ") +
                        row->findChild<QLabel*>(QStringLiteral("lineAmount"))->text();
    }
    return rows;
}

} // namespace LandlordMonth
