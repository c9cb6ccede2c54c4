#include "SqlText.h"

namespace {
QByteArray Mark(char mark, qsizetype number) {
    return mark + QByteArray::number(number);
}
} // namespace

QByteArray QuotedIdentifier(const QString &name) {
    QByteArray quoted = name.toUtf8();
    quoted.replace('"', "\"\"");
    return '"' + quoted + '"';
}

BoundStatement InsertStatement(const QByteArray &table, const QVector<ColumnInfo> &columns,
                               const RowStore::Values &values, char mark) {
    BoundStatement statement;
    QByteArrayList names;
    QByteArrayList marks;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        if (values[i].isNull())
            continue;
        names.append(QuotedIdentifier(columns[i].name));
        statement.parameters.append(values[i]);
        marks.append(Mark(mark, statement.parameters.size()));
    }
    statement.sql = names.isEmpty() ? "INSERT INTO " + table + " DEFAULT VALUES"
                                    : "INSERT INTO " + table + " (" + names.join(", ") +
                                          ") VALUES (" + marks.join(", ") + ")";
    return statement;
}

BoundStatement UpdateStatement(const QByteArray &table, const QByteArray &rowNumber,
                               const QVector<ColumnInfo> &columns, const RowStore::Values &values,
                               const RowStore::Values &original, qint64 rowid, char mark) {
    BoundStatement statement;
    QByteArrayList assignments;
    for (int i = 0; i < columns.size() && i < values.size(); ++i) {
        if (i < original.size() && SameValue(values[i], original[i]))
            continue;
        statement.parameters.append(values[i]);
        assignments.append(QuotedIdentifier(columns[i].name) + " = " +
                           Mark(mark, statement.parameters.size()));
    }
    if (assignments.isEmpty())
        return statement;
    statement.parameters.append(rowid);
    statement.sql = "UPDATE " + table + " SET " + assignments.join(", ") + " WHERE " + rowNumber +
                    " = " + Mark(mark, statement.parameters.size());
    return statement;
}

QString AsciiLower(const QString &text) {
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}
