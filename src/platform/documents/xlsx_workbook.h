#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <stdexcept>

class QTemporaryDir;
struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// The workbook writer refused a call or could not finish the file.
class XlsxWorkbookError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One XLSX workbook being written (libxlsxwriter), with a single worksheet. The writer works through
// files, so the workbook lives in a temporary folder of its own until finish() reads it back.
// Rows and columns count from 0, and rows are written in order: a row once left is not written to
// again. Every failing call throws XlsxWorkbookError. While a workbook lives, the process's C numeric
// locale is C, so that its numbers are written with a point as the decimal mark.
class XlsxWorkbook {
public:
    // Creates the workbook and its one worksheet named `sheetName`.
    explicit XlsxWorkbook(const QString& sheetName);
    ~XlsxWorkbook();
    XlsxWorkbook(const XlsxWorkbook&) = delete;
    XlsxWorkbook& operator=(const XlsxWorkbook&) = delete;

    // An empty text writes no cell. A text longer than a cell holds (kMaxCellText UTF-16 code units)
    // is cut to fit, with kCutMarker at its end, so that the workbook is still written.
    void writeText(int row, int column, const QString& text);

    static constexpr qsizetype kMaxCellText = 32767;
    static constexpr const char16_t* kCutMarker = u"… [cut: longer than a spreadsheet cell holds]";

    // `text` as a cell holds it: unchanged when it fits, else its start and kCutMarker, never more than
    // kMaxCellText code units and never half a character.
    static QString fittedCellText(const QString& text);
    void writeNumber(int row, int column, double value);
    // A date cell of that calendar day, shown as year-month-day.
    void writeDate(int row, int column, const QDate& date);

    // Closes the workbook and returns the file's bytes (empty when the writer produced none).
    QByteArray finish();

private:
    class CNumericLocale;
    void check(int error, const char* what) const;

    std::unique_ptr<CNumericLocale> m_cNumbers;
    std::unique_ptr<QTemporaryDir> m_folder;
    QByteArray m_path;
    QByteArray m_tmpdir;
    lxw_workbook* m_workbook = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_dateFormat = nullptr;
};
