#include "XlsReader.h"

#include "SheetError.h"

#include <QDate>
#include <QFile>
#include <freexl.h>

namespace {
QString OpenError(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return QStringLiteral("文件打不开或不存在");
    case FREEXL_INSUFFICIENT_MEMORY:
        return QStringLiteral("内存不足，读不了这个工作簿");
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
        return QStringLiteral("文件不是 .xls 工作簿");
    default:
        return QStringLiteral("工作簿已损坏，读不出来（FreeXL 错误 %1）").arg(code);
    }
}

QDate IsoDate(const char *text) {
    return QDate::fromString(QString::fromLatin1(text).left(10), QStringLiteral("yyyy-MM-dd"));
}
} // namespace

XlsReader::XlsReader(const QString &path) {
    const int opened = freexl_open(QFile::encodeName(path).constData(), &handle_);
    if (opened != FREEXL_OK) {
        if (handle_)
            freexl_close(handle_);
        handle_ = nullptr;
        throw SheetError(OpenError(opened));
    }
    unsigned int info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle_);
        handle_ = nullptr;
        throw SheetError(QStringLiteral("工作簿设有密码：请先在表格软件中去掉密码再导入"));
    }
    unsigned int count = 0;
    freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count && i < 65535; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(handle_, (unsigned short)i, &name) == FREEXL_OK && name)
            names_ << QString::fromUtf8(name);
        else
            names_ << QStringLiteral("Sheet%1").arg(i + 1);
    }
    if (names_.isEmpty()) {
        freexl_close(handle_);
        handle_ = nullptr;
        throw SheetError(QStringLiteral("工作簿里没有工作表"));
    }
}

XlsReader::~XlsReader() {
    if (handle_)
        freexl_close(handle_);
}

void XlsReader::openSheet(int index) {
    if (index < 0 || index >= names_.size())
        throw SheetError(QStringLiteral("工作簿里没有第 %1 个工作表").arg(index + 1));
    if (freexl_select_active_worksheet(handle_, (unsigned short)index) != FREEXL_OK ||
        freexl_worksheet_dimensions(handle_, &rows_, &columns_) != FREEXL_OK)
        throw SheetError(QStringLiteral("工作簿已损坏：工作表“%1”读不出来").arg(names_[index]));
    if (rows_ > unsigned(kMaxSheetRows) || columns_ > kMaxSheetColumns)
        throw SheetError(QStringLiteral("工作表“%1”超出了表格的范围").arg(names_[index]));
    next_ = 0;
    open_ = true;
}

int XlsReader::progress() const {
    return rows_ == 0 ? 0 : int(qint64(next_) * 1000 / rows_);
}

bool XlsReader::nextRow(QVector<SheetCell> &cells) {
    cells.clear();
    while (open_ && next_ < rows_) {
        const unsigned int row = next_++;
        for (unsigned short column = 0; column < columns_; ++column) {
            FreeXL_CellValue value;
            if (freexl_get_cell_value(handle_, row, column, &value) != FREEXL_OK)
                continue;
            SheetCell cell;
            cell.row = int(row);
            cell.column = column;
            switch (value.type) {
            case FREEXL_CELL_INT:
                cell.kind = SheetCell::Kind::Number;
                cell.number = value.value.int_value;
                cell.text = NumberText(cell.number);
                break;
            case FREEXL_CELL_DOUBLE:
                cell.kind = SheetCell::Kind::Number;
                cell.number = value.value.double_value;
                cell.text = NumberText(cell.number);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                cell.kind = SheetCell::Kind::Text;
                cell.text = QString::fromUtf8(value.value.text_value);
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME: {
                // FreeXL gives the date as text; the serial is counted back from it.
                const QString text = QString::fromLatin1(value.value.text_value);
                const QDate date = IsoDate(value.value.text_value);
                cell.kind = SheetCell::Kind::Date;
                cell.text = text.endsWith(QLatin1String(" 00:00:00")) ? text.left(10) : text;
                cell.number = date.isValid() ? double(QDate(1899, 12, 30).daysTo(date)) : 0;
                break;
            }
            case FREEXL_CELL_TIME:
                cell.kind = SheetCell::Kind::Text;
                cell.text = QString::fromLatin1(value.value.text_value);
                break;
            default:
                continue;
            }
            if (cell.kind == SheetCell::Kind::Text && cell.text.isEmpty())
                continue;
            cells.append(cell);
        }
        if (!cells.isEmpty())
            return true;
    }
    return false;
}
