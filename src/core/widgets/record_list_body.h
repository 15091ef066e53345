#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class EmptyActionCard;
class QVBoxLayout;

// The loaded content of a page that lists the workspace's records: the first-record card while
// there are none; otherwise what the page puts above the list (its search field and filters) over
// the records that pass them, or the "No matching …" state when none does.
class RecordListBody : public QWidget {
    Q_OBJECT
public:
    // The state shown in place of the list when no record passes the page's filters.
    struct NoMatch {
        QString symbol;
        QString message;
    };

    // `spacing` is the space between the parts above the list and the list; the list widget is
    // named `listName`.
    RecordListBody(EmptyActionCard* firstRecord, int spacing, NoMatch noMatch, QString listName,
                   QWidget* parent = nullptr);

    EmptyActionCard* firstRecord() const { return m_firstRecord; }
    // Where the page lays out what stands above the list; the list comes after it.
    QVBoxLayout* recordsLayout() const { return m_recordsLayout; }

    // The first-record card when there are no records, else the records.
    void showRecords(bool hasRecords);
    // Shows `list` in place of the earlier one, or the no-match state when it is null.
    void setList(QWidget* list);
    QWidget* list() const { return m_list; }

private:
    EmptyActionCard* m_firstRecord;
    QWidget* m_records;
    QVBoxLayout* m_recordsLayout;
    const NoMatch m_noMatch;
    const QString m_listName;
    QPointer<QWidget> m_list;
};
