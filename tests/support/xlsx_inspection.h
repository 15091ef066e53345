#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

// What a test reads back from an XLSX workbook the program wrote: the sheet names, the first
// sheet's cells by reference ("A1") and the number format of each cell style.
namespace XlsxInspection {

struct Cell {
    QString type; // "s" for a shared string, "" for a number
    QString value;
    QString style;
};

struct Workbook {
    QStringList sheetNames;
    QMap<QString, Cell> cells;
    QStringList sharedStrings;
    QStringList styleFormats; // per cell style: its number format code, empty for the default

    // The text of a shared-string cell; empty for any other.
    QString text(const QString& ref) const;
    // What the cell shows as text: a shared string's text or a number as stored; empty when absent.
    QString shown(const QString& ref) const;
    // Every row of the sheet that has a cell, top to bottom, each as the cells A, B, ... shown, up
    // to its last cell.
    QList<QStringList> rows() const;
};

// An empty workbook when the bytes are not a workbook.
Workbook read(const QByteArray& bytes);

} // namespace XlsxInspection
