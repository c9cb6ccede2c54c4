#include "CsvWriter.h"

#include "CsvText.h"
#include "SheetError.h"

CsvWriter::CsvWriter(const QString &path) : file_(path) {
    if (!file_.open(QIODevice::WriteOnly))
        throw SheetError(QStringLiteral("文件写不了：%1").arg(file_.errorString()));
    file_.write(kCsvUtf8Mark);
}

void CsvWriter::addRow(const QStringList &values) {
    file_.write(CsvRecord(values).toUtf8());
}

void CsvWriter::finish() {
    if (!file_.commit())
        throw SheetError(QStringLiteral("文件写不出来：%1").arg(file_.errorString()));
}
