#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

typedef struct lxw_workbook lxw_workbook;
typedef struct lxw_worksheet lxw_worksheet;
typedef struct lxw_format lxw_format;

// An .xlsx workbook written with libxlsxwriter in its constant-memory mode: each sheet's
// rows go to a temporary file as they come, so a million rows take no more memory than
// ten. Rows of a sheet are written in order; sheets may be written in turns. Every cell is
// text, and every column is formatted as text, so that codes and citizen numbers are never
// turned into numbers, neither now nor when a user types into the sheet later.
//
// The workbook is written beside `path` under a temporary name and takes its name only
// when finish() succeeds: a failed or abandoned export leaves no half-written file and
// keeps the one that was there.
class XlsxWriter {
public:
    explicit XlsxWriter(const QString &path); // throws SheetError
    ~XlsxWriter();
    XlsxWriter(const XlsxWriter &) = delete;
    XlsxWriter &operator=(const XlsxWriter &) = delete;

    // A sheet with its header row; returns its number for addRow(). Throws SheetError for
    // a name a workbook cannot take (empty, longer than 31 characters, one of []:*?/\).
    int addSheet(const QString &name, const QStringList &header);
    // The next row of `sheet`; empty texts leave their cells empty.
    void addRow(int sheet, const QStringList &values);

    // A sheet of lists, one a column under its name in the first row, for drop-downs.
    struct NamedList {
        QString name;
        QStringList items;
    };
    void addListSheet(const QString &name, const QVector<NamedList> &lists);
    // Cells of `column` in `sheet` below the header take only an item of the list `list`
    // (one given to addListSheet), chosen from a drop-down.
    void addDropDown(int sheet, int column, const QString &list);

    void finish(); // throws SheetError; the file is in place afterwards

private:
    struct Sheet {
        lxw_worksheet *worksheet = nullptr;
        QString name;
        int nextRow = 0;
        int columns = 0;
    };
    void write(Sheet &sheet, int row, int column, const QString &text);
    QString path_;
    QString partPath_;
    lxw_workbook *workbook_ = nullptr;
    lxw_format *text_ = nullptr;
    lxw_format *header_ = nullptr;
    QVector<Sheet> sheets_;
    // Where each list of the list sheet lies: "'字典'!$A$2:$A$57".
    QString listSheet_;
    QVector<NamedList> lists_;
    bool finished_ = false;
};
