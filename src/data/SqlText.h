#pragma once

#include "RowStore.h"

#include <QByteArray>
#include <QString>

// SQL text both stores build alike: a name in double quotes (a quote inside doubled), and
// one row's insert and update with every value a bound parameter, marked "?1", "?2", …
// for the table files and "$1", "$2", … for the server.
QByteArray QuotedIdentifier(const QString &name);

struct BoundStatement {
    QByteArray sql;
    QVector<QVariant> parameters;
};

// Columns without a value are left out, so that the table's own defaults apply.
BoundStatement InsertStatement(const QByteArray &table, const QVector<ColumnInfo> &columns,
                               const RowStore::Values &values, char mark);
// Sets the columns where `values` differ from `original`, in the row whose `rowNumber`
// column holds `rowid`; no SQL when none differs.
BoundStatement UpdateStatement(const QByteArray &table, const QByteArray &rowNumber,
                               const QVector<ColumnInfo> &columns, const RowStore::Values &values,
                               const RowStore::Values &original, qint64 rowid, char mark);

// What both sides of a case-folded comparison fold: ASCII letters, nothing else (as the
// files' NOCASE and the server's lower() in the "C" collation do).
QString AsciiLower(const QString &text);
