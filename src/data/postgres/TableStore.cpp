#include "TableStore.h"

#include "Exceptions.h"
#include "ServerMessages.h"
#include "SqlText.h"

#include <algorithm>

namespace postgres {

namespace {
const QByteArray kRowNumber = QuotedIdentifier(kRowNumberColumn);

// What NOCASE does on the files: ASCII letters folded, nothing else.
QString AsciiLower(const QString &text) {
    QString folded = text;
    for (QChar &c : folded) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return folded;
}
} // namespace

void TableStore::Open(const QString &serviceFile, const QString &tableName, bool readOnly) {
    Close();
    connection_.SetSubject(tableName);
    connection_.Open(serviceFile);
    try {
        const PgResult found = connection_.Exec(
            "SELECT c.oid, n.nspname, c.relname FROM pg_class c JOIN pg_namespace n "
            "ON n.oid = c.relnamespace WHERE c.oid = to_regclass(quote_ident($1))",
            {tableName});
        if (found.Rows() == 0)
            throw EDatabaseError(ServerMessage::WithoutTable(connection_.Server(), tableName));
        const QString oid = found.Text(0, 0);
        const QString schema = found.Text(0, 1);
        tableName_ = found.Text(0, 2);
        connection_.SetSubject(tableName_);
        table_ = QuotedIdentifier(schema) + '.' + QuotedIdentifier(tableName_);

        bool hasRowNumber = false;
        const PgResult columns = connection_.Exec(
            "SELECT attname, format_type(atttypid, atttypmod), "
            "atttypid IN ('int2'::regtype, 'int4'::regtype, 'int8'::regtype), "
            "atttypid = 'bpchar'::regtype FROM pg_attribute "
            "WHERE attrelid = $1 AND attnum > 0 AND NOT attisdropped ORDER BY attnum",
            {oid});
        QByteArrayList quoted;
        for (int i = 0; i < columns.Rows(); ++i) {
            const QString name = columns.Text(i, 0);
            if (name == kRowNumberColumn) {
                // Rows are addressed by this number: text in it would address none.
                if (columns.Text(i, 2) != QLatin1String("t"))
                    throw EDatabaseError(
                        ServerMessage::RowNumbersNotIntegers(connection_.Server(), tableName_));
                hasRowNumber = true;
                continue;
            }
            columns_.append(ColumnFromDeclaredType(name, columns.Text(i, 1)));
            // character(n) pads with blanks; as text it reads as stored, as on the files.
            quoted.append(QuotedIdentifier(name) +
                          (columns.Text(i, 3) == QLatin1String("t") ? "::text" : ""));
        }
        if (!hasRowNumber)
            throw EDatabaseError(
                ServerMessage::WithoutRowNumbers(connection_.Server(), tableName_));
        selectRows_ = "SELECT " + kRowNumber + (quoted.isEmpty() ? "" : ", " + quoted.join(", ")) +
                      " FROM " + table_;

        // A role without the right to write rows reads, as a file it may not write.
        const PgResult rights = connection_.Exec(
            "SELECT has_table_privilege($1::oid, 'INSERT') AND has_table_privilege($1::oid, "
            "'UPDATE') AND has_table_privilege($1::oid, 'DELETE') "
            "AND current_setting('transaction_read_only') = 'off', "
            "to_regclass(quote_ident($2) || '.' || quote_ident($3)) IS NOT NULL, "
            "EXISTS (SELECT FROM pg_attribute WHERE attrelid = to_regclass(quote_ident($2) || "
            "'.' || quote_ident($3)) AND attname = '行数' AND NOT attisdropped)",
            {oid, schema, kWriteCountTable});
        readOnly_ = readOnly || rights.Text(0, 0) != QLatin1String("t");
        const QByteArray counter =
            QuotedIdentifier(schema) + '.' + QuotedIdentifier(kWriteCountTable);
        if (rights.Text(0, 1) == QLatin1String("t"))
            counter_ = "SELECT \"次数\" FROM " + counter + " WHERE \"表\" = $1";
        // The row count kept beside the table, read in the same statement (one snapshot)
        // as the ends of the row numbers; the server counts the rows when none is kept.
        countKept_ = rights.Text(0, 2) == QLatin1String("t");
        bounds_ = "SELECT " +
                  (countKept_ ? "coalesce((SELECT \"行数\" FROM " + counter +
                                    " WHERE \"表\" = $1), (SELECT count(*) FROM " + table_ + "))"
                              : QByteArray("count(*)")) +
                  ", min(" + kRowNumber + "), max(" + kRowNumber + ") FROM " + table_;
        writeCount_ = WriteCount();
        generation_ = connection_.Generation();
    } catch (...) {
        Close();
        throw;
    }
}

void TableStore::Close() {
    inWrite_ = false;
    connection_.Close();
    columns_.clear();
    tableName_.clear();
    table_.clear();
    counter_.clear();
    bounds_.clear();
    countKept_ = false;
    selectRows_.clear();
    writeCount_.reset();
    readOnly_ = false;
    Forget();
}

qint64 TableStore::Scalar(const QByteArray &sql) {
    const PgResult result = connection_.Exec(sql);
    return result.Rows() == 0 || result.IsNull(0, 0) ? 0 : result.Integer(0, 0);
}

std::optional<qint64> TableStore::WriteCount() {
    if (counter_.isEmpty())
        return std::nullopt;
    const PgResult result = connection_.Exec(counter_, {tableName_});
    return result.Rows() == 0 ? 0 : result.Integer(0, 0);
}

bool TableStore::OthersChanged() {
    const std::optional<qint64> count = WriteCount();
    // A new connection may have missed writes made while there was none.
    const bool reconnected = connection_.Generation() != generation_;
    generation_ = connection_.Generation();
    if (count && writeCount_ && *count == *writeCount_ && !reconnected)
        return false;
    writeCount_ = count;
    Forget();
    return true;
}

TableStore::Values TableStore::ReadValues(const PgResult &result, int row) const {
    Values values;
    values.reserve(columns_.size());
    for (int i = 0; i < columns_.size(); ++i) {
        const int column = i + 1;
        if (result.IsNull(row, column)) {
            values.append(QVariant());
            continue;
        }
        const QString text = result.Text(row, column);
        if (columns_[i].type == TFieldType::ftBoolean)
            values.append(FlagFromText(text));
        else
            values.append(text.isEmpty() ? QVariant() : QVariant(text));
    }
    return values;
}

std::optional<TableStore::Row> TableStore::FirstRowOf(const QByteArray &sql,
                                                      const QVector<QVariant> &parameters) {
    const PgResult result = connection_.Exec(sql, parameters);
    if (result.Rows() == 0)
        return std::nullopt;
    return Row{result.Integer(0, 0), ReadValues(result, 0)};
}

std::optional<TableStore::Row> TableStore::First() {
    return FirstRowOf(selectRows_ + " ORDER BY " + kRowNumber + " LIMIT 1", {});
}

std::optional<TableStore::Row> TableStore::After(qint64 rowid) {
    return FirstRowOf(selectRows_ + " WHERE " + kRowNumber + " > $1 ORDER BY " + kRowNumber +
                          " LIMIT 1",
                      {rowid});
}

std::optional<TableStore::Row> TableStore::Before(qint64 rowid) {
    return FirstRowOf(selectRows_ + " WHERE " + kRowNumber + " < $1 ORDER BY " + kRowNumber +
                          " DESC LIMIT 1",
                      {rowid});
}

std::optional<TableStore::Values> TableStore::Read(qint64 rowid) {
    const auto row = FirstRowOf(selectRows_ + " WHERE " + kRowNumber + " = $1", {rowid});
    if (!row)
        return std::nullopt;
    return row->values;
}

std::optional<TableStore::Row> TableStore::Find(int column, const QString &text, bool ignoreCase) {
    const ColumnInfo &info = columns_[column];
    const QByteArray name = QuotedIdentifier(info.name);
    QByteArray condition;
    QVector<QVariant> parameters;
    if (text.isEmpty()) {
        // No value and the empty text both read as the empty text.
        condition = info.type == TFieldType::ftBoolean
                        ? name + " IS NULL"
                        : "(" + name + " IS NULL OR " + name + "::text = '')";
    } else if (info.type == TFieldType::ftBoolean) {
        const QString word = text.toLower();
        if (word != QLatin1String("true") && word != QLatin1String("false"))
            return std::nullopt;
        condition = name + " = $1";
        parameters.append(word == QLatin1String("true"));
    } else if (ignoreCase) {
        // The very expression of the index on the column, so that the index serves it.
        condition = "lower(" + name + "::text COLLATE \"C\") = $1";
        parameters.append(AsciiLower(text));
    } else {
        condition = name + "::text = $1";
        parameters.append(text);
    }
    return FirstRowOf(selectRows_ + " WHERE " + condition + " ORDER BY " + kRowNumber + " LIMIT 1",
                      parameters);
}

void TableStore::BuildLayout(RowLayout &layout) {
    const PgResult bounds =
        countKept_ ? connection_.Exec(bounds_, {tableName_}) : connection_.Exec(bounds_);
    if (bounds.IsNull(0, 1)) { // no rows
        layout.SetDense(1, 0);
        return;
    }
    // A kept count that is missing or disagrees with the rows leads to the list of row
    // numbers, which is right whatever the count says.
    const qint64 count = bounds.IsNull(0, 0) ? -1 : bounds.Integer(0, 0);
    const qint64 first = bounds.Integer(0, 1);
    const qint64 last = bounds.Integer(0, 2);
    if (count > 0 && last - first + 1 == count) {
        layout.SetDense(first, count);
        return;
    }
    const PgResult all =
        connection_.Exec("SELECT " + kRowNumber + " FROM " + table_ + " ORDER BY " + kRowNumber);
    std::vector<qint64> rowids;
    rowids.reserve(static_cast<size_t>(all.Rows()));
    for (int i = 0; i < all.Rows(); ++i)
        rowids.push_back(all.Integer(i, 0));
    layout.SetRowids(std::move(rowids));
}

void TableStore::ReadBlock(int first, int last, QVector<Values> &rows) {
    const PgResult result = connection_.Exec(selectRows_ + " WHERE " + kRowNumber +
                                                 " BETWEEN $1 AND $2 ORDER BY " + kRowNumber,
                                             {Layout().RowidAt(first), Layout().RowidAt(last)});
    int next = first;
    for (int r = 0; r < result.Rows() && next <= last; ++r) {
        const int at = PlaceRead(result.Integer(r, 0), next, last);
        if (at >= 0)
            rows[at - first] = ReadValues(result, r);
    }
}

PgResult TableStore::Write(const QByteArray &sql, const QVector<QVariant> &parameters,
                           bool mustChangeARow) {
    const bool nested = inWrite_;
    connection_.Exec(nested ? "SAVEPOINT one_write" : "BEGIN");
    try {
        PgResult result = connection_.Exec(sql, parameters);
        if (mustChangeARow && result.Changed() == 0)
            throw EDatabaseError(ServerMessage::RowGone(connection_.Server(), tableName_));
        // The trigger counted this write in this transaction: when the count stood where
        // this store last saw it, nobody else wrote meanwhile and the write is our own.
        const std::optional<qint64> count = WriteCount();
        connection_.Exec(nested ? "RELEASE one_write" : "COMMIT");
        if (count && writeCount_ && *count - 1 == *writeCount_)
            writeCount_ = count;
        return result;
    } catch (...) {
        if (!nested) {
            connection_.ExecQuietly("ROLLBACK");
        } else {
            try {
                connection_.Exec("ROLLBACK TO one_write");
            } catch (const EDatabaseError &) {
                // The transaction is lost as a whole; CommitWrite then reports it.
            }
        }
        throw;
    }
}

void TableStore::BeginWrite() {
    connection_.Exec("BEGIN");
    inWrite_ = true;
    try {
        // The mode that writers take against one another, readers left alone.
        connection_.Exec("LOCK TABLE " + table_ + " IN SHARE ROW EXCLUSIVE MODE");
    } catch (...) {
        RollbackWrite();
        throw;
    }
}

void TableStore::CommitWrite() {
    try {
        connection_.Exec("COMMIT");
    } catch (...) {
        RollbackWrite();
        throw;
    }
    inWrite_ = false;
}

void TableStore::RollbackWrite() {
    connection_.ExecQuietly("ROLLBACK");
    inWrite_ = false;
    // The positions and rows followed this connection's writes, which are gone now.
    Forget();
}

void TableStore::CheckIntegrity() {
    Scalar("SELECT count(*) FROM " + table_);
}

qint64 TableStore::Insert(const Values &values) {
    const BoundStatement insert = InsertStatement(table_, columns_, values, '$');
    const PgResult result =
        Write(insert.sql + " RETURNING " + kRowNumber, insert.parameters, false);
    const qint64 rowid = result.Integer(0, 0);
    RowAdded(rowid);
    return rowid;
}

void TableStore::Update(qint64 rowid, const Values &values, const Values &original) {
    const BoundStatement update =
        UpdateStatement(table_, kRowNumber, columns_, values, original, rowid, '$');
    if (update.sql.isEmpty())
        return;
    Write(update.sql, update.parameters, true);
    RowChanged();
}

void TableStore::Delete(qint64 rowid) {
    Write("DELETE FROM " + table_ + " WHERE " + kRowNumber + " = $1", {QVariant(rowid)}, false);
    RowRemoved(rowid);
}

} // namespace postgres
