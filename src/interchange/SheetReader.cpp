#include "SheetReader.h"

#include "CsvReader.h"
#include "SheetError.h"
#include "XlsReader.h"
#include "XlsxReader.h"

#include <QFile>
#include <QFileInfo>

QString MergedRange::name() const {
    return CellName(firstRow, firstColumn) + u':' + CellName(lastRow, lastColumn);
}

std::unique_ptr<SheetReader> OpenSheetFile(const QString &path) {
    QFile file(path);
    if (!file.exists())
        throw SheetError(QStringLiteral("文件不存在：%1").arg(path));
    if (QFileInfo(path).isDir())
        throw SheetError(QStringLiteral("这是一个文件夹，不是文件：%1").arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw SheetError(QStringLiteral("文件打不开：%1").arg(file.errorString()));
    if (file.size() == 0)
        throw SheetError(QStringLiteral("文件是空的（0 字节）"));
    const QByteArray head = file.read(8);
    file.close();
    const QString suffix = QFileInfo(path).suffix().toLower();
    const bool zip = head.startsWith("PK\x03\x04") || head.startsWith("PK\x05\x06");
    const bool ole = head.startsWith("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    if (suffix == u"xlsx" || suffix == u"xlsm") {
        // A workbook saved with a password is encrypted into an OLE compound file.
        if (ole)
            throw SheetError(QStringLiteral(
                "工作簿设有密码（加密的工作簿不是 zip 压缩包，而是 OLE 复合文件），或是改了名的 "
                ".xls 文件：请先在表格软件中去掉密码，另存为 .xlsx 再导入"));
        if (!zip)
            throw SheetError(QStringLiteral("文件不是 .xlsx 工作簿（不是 zip 压缩包），或已损坏"));
        return std::make_unique<XlsxReader>(path);
    }
    if (suffix == u"xls") {
        if (zip)
            return std::make_unique<XlsxReader>(path); // an .xlsx under an old name
        if (!ole)
            throw SheetError(QStringLiteral("文件不是 .xls 工作簿，或已损坏"));
        return std::make_unique<XlsReader>(path);
    }
    if (zip)
        return std::make_unique<XlsxReader>(path);
    if (ole)
        return std::make_unique<XlsReader>(path);
    return std::make_unique<CsvReader>(path);
}
