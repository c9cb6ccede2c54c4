#include "FuzzInput.h"

#include "CsvReader.h"
#include "SheetError.h"
#include "XlsxReader.h"

#include <QBuffer>

namespace {
void ReadAll(SheetReader &reader) {
    QVector<SheetCell> row;
    for (int sheet = 0; sheet < reader.sheetNames().size() && sheet < 8; ++sheet) {
        reader.openSheet(sheet);
        qint64 cells = 0;
        while (reader.nextRow(row) && cells < 200000)
            cells += row.size();
        (void)reader.mergedRanges();
        (void)reader.progress();
    }
}
} // namespace

void FuzzOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    try {
        if (bytes.startsWith("PK")) {
            ZipLimits limits;
            limits.memberSize = 8 << 20;
            limits.totalSize = 16 << 20;
            limits.members = 200;
            limits.ratio = 100;
            limits.ratioFrom = 1 << 20;
            XlsxReader reader(bytes, limits);
            ReadAll(reader);
        } else {
            auto buffer = std::make_unique<QBuffer>();
            buffer->setData(bytes);
            buffer->open(QIODevice::ReadOnly);
            CsvReader reader(std::move(buffer), QStringLiteral("fuzz"));
            ReadAll(reader);
        }
    } catch (const SheetError &) {
    }
}
