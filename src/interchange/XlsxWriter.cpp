#include "XlsxWriter.h"

#include "SheetCell.h"
#include "SheetError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <cstdio>
#include <xlsxwriter.h>

namespace {
QString LxwMessage(lxw_error error) {
    return QString::fromUtf8(lxw_strerror(error));
}

QByteArray QuotedSheet(const QString &name) {
    QString quoted = name;
    quoted.replace(u'\'', QStringLiteral("''"));
    return (u'\'' + quoted + u'\'').toUtf8();
}
} // namespace

XlsxWriter::XlsxWriter(const QString &path) : path_(path) {
    const QFileInfo target(path);
    if (!target.dir().exists())
        throw SheetError(QStringLiteral("文件夹不存在：%1").arg(target.absolutePath()));
    if (target.exists() && !target.isWritable())
        throw SheetError(QStringLiteral("文件是只读的，不能覆盖：%1").arg(path));
    partPath_ = target.dir().filePath(
        QStringLiteral(".%1.%2.part")
            .arg(target.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    const QByteArray temporaryFolder = QFile::encodeName(QDir::tempPath());
    lxw_workbook_options options = {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = const_cast<char *>(temporaryFolder.constData());
    workbook_ = workbook_new_opt(QFile::encodeName(partPath_).constData(), &options);
    if (!workbook_)
        throw SheetError(QStringLiteral("无法建立工作簿：%1").arg(path));
    text_ = workbook_add_format(workbook_);
    format_set_num_format(text_, "@");
    header_ = workbook_add_format(workbook_);
    format_set_num_format(header_, "@");
    format_set_bold(header_);
}

XlsxWriter::~XlsxWriter() {
    if (!finished_ && workbook_) {
        workbook_close(workbook_);
        QFile::remove(partPath_);
    }
}

int XlsxWriter::addSheet(const QString &name, const QStringList &header) {
    const QByteArray utf8 = name.toUtf8();
    if (workbook_validate_sheet_name(workbook_, utf8.constData()) != LXW_NO_ERROR)
        throw SheetError(
            QStringLiteral("工作表名“%1”不能用：不能为空、重名、超过 31 个字符或含有 []:*?/\\")
                .arg(name));
    lxw_worksheet *worksheet = workbook_add_worksheet(workbook_, utf8.constData());
    if (!worksheet)
        throw SheetError(QStringLiteral("无法添加工作表“%1”").arg(name));
    sheets_.append({worksheet, name, 0, int(header.size())});
    Sheet &sheet = sheets_.last();
    if (!header.isEmpty()) {
        for (qsizetype column = 0; column < header.size(); ++column)
            worksheet_set_column(worksheet, lxw_col_t(column), lxw_col_t(column),
                                 qBound(8.0, header[column].size() * 2.5 + 2, 40.0), text_);
        worksheet_freeze_panes(worksheet, 1, 0);
        for (qsizetype column = 0; column < header.size(); ++column) {
            const QByteArray text = header[column].toUtf8();
            worksheet_write_string(worksheet, 0, lxw_col_t(column), text.constData(), header_);
        }
        sheet.nextRow = 1;
    }
    return int(sheets_.size() - 1);
}

void XlsxWriter::write(Sheet &sheet, int row, int column, const QString &text) {
    if (text.isEmpty())
        return;
    const QByteArray utf8 = text.toUtf8();
    const lxw_error error = worksheet_write_string(sheet.worksheet, lxw_row_t(row),
                                                   lxw_col_t(column), utf8.constData(), text_);
    if (error == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
        throw SheetError(QStringLiteral("工作表“%1”单元格 %2 的文字超过 32767 个字符，表格放不下")
                             .arg(sheet.name, CellName(row, column)));
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("工作表“%1”单元格 %2 写不进去：%3")
                             .arg(sheet.name, CellName(row, column), LxwMessage(error)));
}

void XlsxWriter::addRow(int index, const QStringList &values) {
    Sheet &sheet = sheets_[index];
    if (sheet.nextRow >= kMaxSheetRows)
        throw SheetError(
            QStringLiteral("工作表“%1”超过 %2 行，表格放不下").arg(sheet.name).arg(kMaxSheetRows));
    if (values.size() > kMaxSheetColumns)
        throw SheetError(QStringLiteral("工作表“%1”超过 %2 列，表格放不下")
                             .arg(sheet.name)
                             .arg(kMaxSheetColumns));
    for (qsizetype column = 0; column < values.size(); ++column)
        write(sheet, sheet.nextRow, int(column), values[column]);
    ++sheet.nextRow;
}

void XlsxWriter::addListSheet(const QString &name, const QVector<NamedList> &lists) {
    QStringList header;
    qsizetype longest = 0;
    for (const NamedList &list : lists) {
        header << list.name;
        longest = qMax(longest, list.items.size());
    }
    const int sheet = addSheet(name, header);
    // Constant memory writes row by row: the lists go down side by side.
    for (qsizetype row = 0; row < longest; ++row) {
        QStringList values;
        for (const NamedList &list : lists)
            values << list.items.value(row);
        addRow(sheet, values);
    }
    listSheet_ = name;
    lists_ = lists;
}

void XlsxWriter::addDropDown(int sheet, int column, const QString &list) {
    qsizetype at = -1;
    for (qsizetype i = 0; i < lists_.size(); ++i)
        if (lists_[i].name == list)
            at = i;
    if (at < 0 || lists_[at].items.isEmpty())
        return; // nothing to choose from: the column stays free
    const QString columnName = ColumnName(int(at));
    const QByteArray formula = QByteArrayLiteral("=") + QuotedSheet(listSheet_) + "!$" +
                               columnName.toLatin1() + "$2:$" + columnName.toLatin1() + "$" +
                               QByteArray::number(lists_[at].items.size() + 1);
    lxw_data_validation validation = {};
    validation.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
    validation.value_formula = const_cast<char *>(formula.constData());
    validation.error_type = LXW_VALIDATION_ERROR_TYPE_STOP;
    const lxw_error error =
        worksheet_data_validation_range(sheets_[sheet].worksheet, 1, lxw_col_t(column),
                                        LXW_ROW_MAX - 1, lxw_col_t(column), &validation);
    if (error != LXW_NO_ERROR)
        throw SheetError(QStringLiteral("下拉列表加不上：%1").arg(LxwMessage(error)));
}

void XlsxWriter::finish() {
    const lxw_error error = workbook_close(workbook_);
    workbook_ = nullptr;
    finished_ = true;
    if (error != LXW_NO_ERROR) {
        QFile::remove(partPath_);
        throw SheetError(QStringLiteral("工作簿写不出来：%1").arg(LxwMessage(error)));
    }
    // rename() puts the new file in place of the old one in one step.
    if (std::rename(QFile::encodeName(partPath_).constData(),
                    QFile::encodeName(path_).constData()) != 0) {
        QFile::remove(partPath_);
        throw SheetError(QStringLiteral("工作簿写好了，却放不到 %1").arg(path_));
    }
}
