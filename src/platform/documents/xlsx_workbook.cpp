#include "platform/documents/xlsx_workbook.h"

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <clocale>
#include <string>

// The writer prints numbers with the C library's locale; under a locale with a decimal comma it would
// write an invalid workbook. The C numeric locale is in force while one of these lives.
class XlsxWorkbook::CNumericLocale {
public:
    CNumericLocale()
    {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_previous = current ? current : "C";
        std::setlocale(LC_NUMERIC, "C");
    }
    ~CNumericLocale() { std::setlocale(LC_NUMERIC, m_previous.c_str()); }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    std::string m_previous;
};

XlsxWorkbook::XlsxWorkbook(const QString& sheetName)
    : m_cNumbers(std::make_unique<CNumericLocale>())
    , m_folder(std::make_unique<QTemporaryDir>())
{
    if (!m_folder->isValid())
        throw XlsxWorkbookError("No temporary folder for the workbook could be made.");
    m_path = QFile::encodeName(m_folder->filePath(QStringLiteral("report.xlsx")));
    m_tmpdir = QFile::encodeName(m_folder->path());
    lxw_workbook_options options{};
    options.tmpdir = m_tmpdir.data();
    // Each row goes to the file as it is finished, its texts in place: no table of every cell and
    // every distinct text is kept until the end. The rows are written in order.
    options.constant_memory = LXW_TRUE;
    m_workbook = workbook_new_opt(m_path.constData(), &options);
    if (!m_workbook)
        throw XlsxWorkbookError("The workbook could not be created.");
    const QByteArray name = sheetName.toUtf8();
    check(workbook_validate_sheet_name(m_workbook, name.constData()), "The worksheet name was refused.");
    m_sheet = workbook_add_worksheet(m_workbook, name.constData());
    if (!m_sheet)
        throw XlsxWorkbookError("The worksheet could not be added.");
    m_dateFormat = workbook_add_format(m_workbook);
    if (!m_dateFormat)
        throw XlsxWorkbookError("The date format could not be added.");
    format_set_num_format(m_dateFormat, "yyyy-mm-dd");
}

XlsxWorkbook::~XlsxWorkbook()
{
    if (m_workbook)
        workbook_close(m_workbook); // also frees it; the file goes with the folder
}

void XlsxWorkbook::check(int error, const char* what) const
{
    if (error != LXW_NO_ERROR)
        throw XlsxWorkbookError(std::string(what) + " (" + lxw_strerror(lxw_error(error)) + ")");
}

QString XlsxWorkbook::fittedCellText(const QString& text)
{
    if (text.size() <= kMaxCellText)
        return text;
    const QString marker = QString::fromUtf16(kCutMarker);
    QString kept = text.left(kMaxCellText - marker.size());
    if (kept.back().isHighSurrogate())
        kept.chop(1);
    return kept + marker;
}

void XlsxWorkbook::writeText(int row, int column, const QString& text)
{
    const QByteArray utf8 = fittedCellText(text).toUtf8();
    check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8.constData(), nullptr),
          "A text cell could not be written.");
}

void XlsxWorkbook::writeNumber(int row, int column, double value)
{
    check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, nullptr),
          "A number cell could not be written.");
}

void XlsxWorkbook::writeDate(int row, int column, const QDate& date)
{
    lxw_datetime value{date.year(), date.month(), date.day(), 0, 0, 0.0};
    check(worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &value, m_dateFormat),
          "A date cell could not be written.");
}

QByteArray XlsxWorkbook::finish()
{
    lxw_workbook* workbook = m_workbook;
    m_workbook = nullptr;
    const lxw_error closed = workbook_close(workbook);
    check(closed, "The workbook could not be written.");
    // The workbook went to a temporary file: what is read back must be all of it, or the report
    // would be saved empty or cut short.
    QFile file(QFile::decodeName(m_path));
    if (!file.open(QIODevice::ReadOnly))
        throw XlsxWorkbookError("The written workbook could not be read back: " + file.errorString().toStdString());
    const qint64 size = file.size();
    QByteArray bytes = file.readAll();
    if (bytes.size() != size || file.error() != QFileDevice::NoError)
        throw XlsxWorkbookError("The written workbook could not be read back whole: " +
                                file.errorString().toStdString());
    return bytes;
}
