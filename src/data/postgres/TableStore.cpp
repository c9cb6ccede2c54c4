#include "TableStore.h"

#include "Exceptions.h"
#include "ServerJournal.h"
#include "ServerMessages.h"
#include "ServerSchema.h"
#include "sql/JournalSql.h"

namespace postgres {

namespace {
const QByteArray kRowNumber = QuotedIdentifier(kRowNumberColumn);

// The very expression of the index on a looked-up column, so that the index serves it;
// lower() in the "C" collation folds ASCII letters only, as NOCASE does on the files.
QByteArray LowerCEquals(const QByteArray &column, const QByteArray &mark) {
    return "lower(" + column + "::text COLLATE \"C\") = " + mark;
}

const SqlDialect kServerDialect = {.rowNumber = kRowNumber,
                                   .mark = '$',
                                   .beginWrite = "BEGIN",
                                   // compared as the rows' select reads it
                                   .asText = "::text",
                                   .returningRowNumber = " RETURNING " + kRowNumber,
                                   .caseFoldedEquals = LowerCEquals};
} // namespace

SqlRowStore::SqlTable TableStore::OpenTable(const QString &serviceFile, const QString &tableName,
                                            bool readOnly) {
    connection_.SetSubject(tableName);
    connection_.Open(serviceFile);
    const PgResult found =
        connection_.Exec("SELECT c.oid, n.nspname, c.relname FROM pg_class c JOIN pg_namespace n "
                         "ON n.oid = c.relnamespace WHERE c.oid = to_regclass(quote_ident($1))",
                         {tableName});
    if (found.Rows() == 0)
        throw EDatabaseError(ServerMessage::WithoutTable(connection_.Server(), tableName));
    const QString oid = found.Text(0, 0);
    const QString schema = found.Text(0, 1);
    tableName_ = found.Text(0, 2);
    schema_ = schema;
    connection_.SetSubject(tableName_);
    SqlTable table;
    table.dialect = kServerDialect;
    table.name = QuotedIdentifier(schema) + '.' + QuotedIdentifier(tableName_);

    bool hasRowNumber = false;
    const PgResult columns =
        connection_.Exec("SELECT attname, format_type(atttypid, atttypmod), "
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
        table.columns.append(ColumnFromDeclaredType(name, columns.Text(i, 1)));
        // character(n) pads with blanks; as text it reads as stored, as on the files.
        quoted.append(QuotedIdentifier(name) +
                      (columns.Text(i, 3) == QLatin1String("t") ? "::text" : ""));
    }
    if (!hasRowNumber)
        throw EDatabaseError(ServerMessage::WithoutRowNumbers(connection_.Server(), tableName_));
    table.selectRows = "SELECT " + kRowNumber + (quoted.isEmpty() ? "" : ", " + quoted.join(", ")) +
                       " FROM " + table.name;

    // A role without the right to write rows reads, as a file it may not write.
    const PgResult rights = connection_.Exec(
        "SELECT has_table_privilege($1::oid, 'INSERT') AND has_table_privilege($1::oid, "
        "'UPDATE') AND has_table_privilege($1::oid, 'DELETE') "
        "AND current_setting('transaction_read_only') = 'off', "
        "to_regclass(quote_ident($2) || '.' || quote_ident($3)) IS NOT NULL, "
        "EXISTS (SELECT FROM pg_attribute WHERE attrelid = to_regclass(quote_ident($2) || "
        "'.' || quote_ident($3)) AND attname = '行数' AND NOT attisdropped)",
        {oid, schema, kWriteCountTable});
    table.readOnly = readOnly || rights.Text(0, 0) != QLatin1String("t");
    const QByteArray counter = QuotedIdentifier(schema) + '.' + QuotedIdentifier(kWriteCountTable);
    if (rights.Text(0, 1) == QLatin1String("t"))
        counter_ = "SELECT \"次数\" FROM " + counter + " WHERE \"表\" = $1";
    // The row count kept beside the table, read in the same statement (one snapshot)
    // as the ends of the row numbers; the server counts the rows when none is kept.
    countKept_ = rights.Text(0, 2) == QLatin1String("t");
    bounds_ = "SELECT " +
              (countKept_ ? "coalesce((SELECT \"行数\" FROM " + counter +
                                " WHERE \"表\" = $1), (SELECT count(*) FROM " + table.name + "))"
                          : QByteArray("count(*)")) +
              ", min(" + kRowNumber + "), max(" + kRowNumber + ") FROM " + table.name;
    return table;
}

void TableStore::CloseConnection() {
    connection_.Close();
    tableName_.clear();
    counter_.clear();
    bounds_.clear();
    countKept_ = false;
    writeCount_.reset();
    schema_.clear();
    hasJournal_ = false;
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
    values.reserve(Columns().size());
    for (int i = 0; i < Columns().size(); ++i) {
        const int column = i + 1;
        if (result.IsNull(row, column)) {
            values.append(QVariant());
            continue;
        }
        const QString text = result.Text(row, column);
        if (Columns()[i].type == TFieldType::ftBoolean)
            values.append(FlagFromText(text));
        else
            values.append(text.isEmpty() ? QVariant() : QVariant(text));
    }
    return values;
}

std::optional<TableStore::Row> TableStore::FirstRow(const BoundStatement &statement) {
    const PgResult result = connection_.Exec(statement.sql, statement.parameters);
    if (result.Rows() == 0)
        return std::nullopt;
    return Row{result.Integer(0, 0), ReadValues(result, 0)};
}

void TableStore::BuildLayout(RowLayout &layout) {
    const PgResult bounds =
        countKept_ ? connection_.Exec(bounds_, {tableName_}) : connection_.Exec(bounds_);
    layout.SetFromBounds(bounds.IsNull(0, 0) ? -1 : bounds.Integer(0, 0),
                         bounds.IsNull(0, 1) ? -1 : bounds.Integer(0, 1), bounds.Integer(0, 2),
                         [&] { return connection_.Exec(SelectRowNumbers()).Integers(0); });
}

void TableStore::ReadBlock(int first, int last, QVector<Values> &rows) {
    const BoundStatement block = BlockOf(SelectRows(), first, last);
    const PgResult result = connection_.Exec(block.sql, block.parameters);
    int next = first;
    for (int r = 0; r < result.Rows() && next <= last; ++r) {
        const int at = PlaceRead(result.Integer(r, 0), next, last);
        if (at >= 0)
            rows[at - first] = ReadValues(result, r);
    }
}

qint64 TableStore::RunWrite(const BoundStatement &statement, bool mustChangeARow) {
    const PgResult result = connection_.Exec(statement.sql, statement.parameters);
    if (mustChangeARow && result.Changed() == 0)
        throw EDatabaseError(ServerMessage::RowGone(connection_.Server(), tableName_));
    // The trigger counted this write in this transaction, read before it ends.
    countAfterWrite_ = WriteCount();
    // An insert gives its row's number back.
    return result.Rows() > 0 ? result.Integer(0, 0) : 0;
}

void TableStore::WriteKept() {
    // When the count stood where this store last saw it, nobody else wrote meanwhile and
    // the write is our own.
    if (countAfterWrite_ && writeCount_ && *countAfterWrite_ - 1 == *writeCount_)
        writeCount_ = countAfterWrite_;
}

void TableStore::WriteBegun() {
    // The mode that writers take against one another, readers left alone.
    connection_.Exec("LOCK TABLE " + TableName() + " IN SHARE ROW EXCLUSIVE MODE");
}

void TableStore::RunRecord(const JournalEntry &entry) {
    // The failure names the journal, and the transaction is then lost as a whole.
    connection_.SetSubject(JournalTable().stem);
    try {
        if (!hasJournal_)
            hasJournal_ = JournalIn(connection_, schema_);
        if (hasJournal_)
            InsertJournalRow(connection_, schema_, entry);
    } catch (const EDatabaseError &error) {
        connection_.SetSubject(tableName_);
        throw EJournalError(JournalWriteFailed(error.Message()), error.SystemError());
    }
    connection_.SetSubject(tableName_);
}

void TableStore::CheckIntegrity() {
    connection_.Exec("SELECT count(*) FROM " + TableName());
}

} // namespace postgres
