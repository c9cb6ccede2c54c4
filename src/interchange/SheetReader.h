#pragma once

#include "SheetCell.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

// A range of merged cells, 0-based and inclusive.
struct MergedRange {
    int firstRow = 0;
    int firstColumn = 0;
    int lastRow = 0;
    int lastColumn = 0;
    QString name() const; // "A1:C1"
};

// A spreadsheet read one sheet at a time and row by row, so that a file of a million rows
// is read without holding them. Every error is a SheetError naming the file's part or
// cell; after one the reader is not used again.
class SheetReader {
public:
    virtual ~SheetReader() = default;
    // What the file is, for messages and the result: "xlsx", "xls", "csv".
    virtual QString format() const = 0;
    // The sheets in their order in the workbook; a CSV file has one, named after the file.
    virtual QStringList sheetNames() const = 0;
    // Starts reading the sheet at `index` of sheetNames() from its first row.
    virtual void openSheet(int index) = 0;
    // The cells of the next row that holds any value, in column order, with empty cells
    // left out; false after the last one.
    virtual bool nextRow(QVector<SheetCell> &cells) = 0;
    // The open sheet's merged ranges, complete once nextRow() has returned false (a
    // workbook lists them after its rows).
    virtual QVector<MergedRange> mergedRanges() const { return {}; }
    // How far the reading has come, 0 to 1000, for a progress bar.
    virtual int progress() const = 0;
    // A note on how the file was read, for the result ("GB18030" for a CSV file that was
    // not UTF-8); empty when there is nothing to say.
    virtual QString note() const { return QString(); }

    // The sheet named `name`, or -1.
    int sheetIndex(const QString &name) const { return sheetNames().indexOf(name); }
};

// The reader for the file at `path`, chosen by what the file holds (a zip is .xlsx, an
// OLE compound file .xls, anything else CSV) and checked against its name's ending: an
// .xlsx that is an OLE file is a password-protected one. Throws SheetError.
std::unique_ptr<SheetReader> OpenSheetFile(const QString &path);
