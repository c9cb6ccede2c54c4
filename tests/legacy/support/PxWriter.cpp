#include "PxWriter.h"

#include <QFile>
#include <QStringEncoder>
#include <cstdlib>
#include <cstring>
extern "C" {
#include <paradox.h>
}

namespace {

void Quiet(pxdoc_t *, int, const char *, void *) {}

int StoredWidth(const PxColumn &column) {
    return column.type == pxfBCD ? 17 : column.length;
}

} // namespace

QByteArray Gbk(const QString &text) {
    QStringEncoder encoder("GB18030");
    return encoder.encode(text);
}

bool WritePxTable(const QString &path, const PxTableContent &content, QString *error) {
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    PX_boot();
    pxdoc_t *doc = PX_new2(Quiet, nullptr, nullptr, nullptr);
    const int count = int(content.columns.size());
    // pxlib takes ownership of the array and the names: hand it malloc'd copies.
    auto *fields = static_cast<pxfield_t *>(std::calloc(size_t(count), sizeof(pxfield_t)));
    int recordSize = 0;
    for (int i = 0; i < count; ++i) {
        const PxColumn &column = content.columns[i];
        fields[i].px_fname = strdup(column.name.constData());
        fields[i].px_ftype = char(column.type);
        fields[i].px_flen = StoredWidth(column);
        fields[i].px_fdc = column.type == pxfBCD ? column.length : 0;
        recordSize += StoredWidth(column);
    }
    const QByteArray file = QFile::encodeName(path);
    if (PX_create_file(doc, fields, count, file.constData(),
                       content.keyed ? pxfFileTypIndexDB : pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return fail(QStringLiteral("pxlib could not create %1").arg(path));
    }
    PX_set_value(doc, "codepage", float(content.codePage));
    if (content.keyed)
        PX_set_value(doc, "numprimkeys", 1);
    if (!content.memoPath.isEmpty() &&
        PX_set_blob_file(doc, QFile::encodeName(content.memoPath).constData()) < 0) {
        PX_close(doc);
        PX_delete(doc);
        return fail(QStringLiteral("pxlib could not create the memo file"));
    }
    QByteArray record(recordSize, '\0');
    for (const QVector<PxCell> &row : content.rows) {
        record.fill('\0');
        int offset = 0;
        for (int i = 0; i < count; ++i) {
            const PxColumn &column = content.columns[i];
            char *at = record.data() + offset;
            const int length = column.length;
            const PxCell &cell = row.value(i);
            if (const auto *raw = std::get_if<PxRaw>(&cell)) {
                std::memcpy(at, raw->bytes.constData(),
                            size_t(qMin<qsizetype>(raw->bytes.size(), length)));
            } else if (const auto *integer = std::get_if<PxInt>(&cell)) {
                if (column.type == pxfShort)
                    PX_put_data_short(doc, at, 2, short(integer->value));
                else
                    PX_put_data_long(doc, at, 4, int(integer->value));
            } else if (const auto *real = std::get_if<PxReal>(&cell)) {
                PX_put_data_double(doc, at, 8, real->value);
            } else if (const auto *logical = std::get_if<PxLogical>(&cell)) {
                PX_put_data_byte(doc, at, 1, logical->value ? 1 : 0);
            } else if (const auto *bcd = std::get_if<PxBcd>(&cell)) {
                QByteArray text = bcd->text;
                PX_put_data_bcd(doc, at, length, text.data());
            } else if (const auto *date = std::get_if<PxDate>(&cell)) {
                PX_put_data_long(
                    doc, at, 4,
                    int(PX_GregorianToSdn(date->year, date->month, date->day) - 1721425));
            } else if (const auto *time = std::get_if<PxTime>(&cell)) {
                pxval_t *value = PX_make_time(doc, time->hour, time->minute, time->second);
                PX_put_data_long(doc, at, 4, int(value->value.lval));
                doc->free(doc, value);
            } else if (const auto *stamp = std::get_if<PxStamp>(&cell)) {
                pxval_t *value = PX_make_timestamp(doc, stamp->year, stamp->month, stamp->day,
                                                   stamp->hour, stamp->minute, stamp->second);
                PX_put_data_double(doc, at, 8, value->value.dval);
                doc->free(doc, value);
            } else if (const auto *blob = std::get_if<PxBlob>(&cell)) {
                QByteArray bytes = blob->bytes;
                PX_put_data_blob(doc, at, length, bytes.data(), int(bytes.size()));
            }
            offset += StoredWidth(column);
        }
        if (PX_put_record(doc, record.data()) < 0) {
            PX_close(doc);
            PX_delete(doc);
            return fail(QStringLiteral("pxlib refused a record"));
        }
    }
    PX_close(doc);
    PX_delete(doc);
    return true;
}
