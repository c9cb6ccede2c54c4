#pragma once

// Writes table files of the earlier system with Debian's pxlib, an independent writer, so
// that the reader's tests do not rest on our own reading of the format alone. Used only
// by the tests.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <variant>

struct PxColumn {
    QByteArray name; // GBK bytes, as the earlier system wrote them
    int type;        // pxlib's pxf... constant
    int length;      // the field's size in the header (for BCD: the number of decimals)
};

// What one cell gets. Null leaves the field's bytes zero (no value).
struct PxNull {};
struct PxRaw {
    QByteArray bytes;
}; // alpha and bytes fields: copied as given
struct PxInt {
    long value;
}; // short, long, autoincrement
struct PxReal {
    double value;
}; // number, money
struct PxLogical {
    bool value;
};
struct PxBcd {
    QByteArray text;
}; // "-12.34"
struct PxDate {
    int year, month, day;
};
struct PxTime {
    int hour, minute, second;
};
struct PxStamp {
    int year, month, day, hour, minute, second;
};
struct PxBlob {
    QByteArray bytes;
}; // memo kin: written into the memo file
using PxCell =
    std::variant<PxNull, PxRaw, PxInt, PxReal, PxLogical, PxBcd, PxDate, PxTime, PxStamp, PxBlob>;

struct PxTableContent {
    QVector<PxColumn> columns;
    QVector<QVector<PxCell>> rows;
    int codePage = 936;
    bool keyed = false; // a keyed table: file type 0 and the first field as its key
    QString memoPath;   // where the memo file goes, when a column needs one
};

// Writes `content` to `path`; returns false (with a reason in `error`) when pxlib refuses.
bool WritePxTable(const QString &path, const PxTableContent &content, QString *error = nullptr);

// The GBK bytes of a text, as the earlier system kept it.
QByteArray Gbk(const QString &text);
