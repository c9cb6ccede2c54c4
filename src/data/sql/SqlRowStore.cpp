/*
 * Carries out the statements every SQL store shares: opening and closing, reading the first, next,
 * previous, one or a found row, and writing with an optional journal record in the same
 * transaction. Every write goes through Write, which begins a transaction, or takes a savepoint
 * inside one opened by BeginWrite, runs the statement and the record, commits, and only then tells
 * the cached layout of the change. The subclass supplies the connection, the execution of
 * statements and the hooks around a write.
 */
#include "sql/SqlRowStore.h"

#include "Exceptions.h"

void SqlRowStore::Open(const QString &location, const QString &tableName, bool readOnly) {
    Close();
    // On any failure the half-opened store is closed before the error goes on, so it is left
    // closed.
    try {
        table_ = OpenTable(location, tableName, readOnly);
        // Others' writes are told apart from here on.
        OthersChanged();
    } catch (...) {
        Close();
        throw;
    }
}

void SqlRowStore::Close() {
    // Closing the connection rolls back a write transaction left open.
    CloseConnection();
    inWrite_ = false;
    // Found anew at each open: a name left from the last table may be a column of this one.
    table_ = SqlTable();
    Forget();
}

QByteArray SqlRowStore::SelectRowNumbers() const {
    return "SELECT " + RowNumber() + " FROM " + TableName() + " ORDER BY " + RowNumber();
}

BoundStatement SqlRowStore::BlockOf(const QByteArray &select, int first, int last) const {
    const SqlDialect &dialect = table_.dialect;
    // The bounds are the rowids at the block's first and last positions; rows between them that
    // the layout lacks come back too, and ReadBlock places the read rows with PlaceRead.
    return {select + " WHERE " + RowNumber() + " BETWEEN " + dialect.Parameter(1) + " AND " +
                dialect.Parameter(2) + " ORDER BY " + RowNumber(),
            {Layout().RowidAt(first), Layout().RowidAt(last)}};
}

BoundStatement SqlRowStore::FirstOf(const QByteArray &where, const char *order,
                                    const QVector<QVariant> &parameters) const {
    return {SelectRows() + where + " ORDER BY " + RowNumber() + order + " LIMIT 1", parameters};
}

std::optional<SqlRowStore::Row> SqlRowStore::First() {
    return FirstRow(FirstOf("", "", {}));
}

std::optional<SqlRowStore::Row> SqlRowStore::After(qint64 rowid) {
    return FirstRow(
        FirstOf(" WHERE " + RowNumber() + " > " + table_.dialect.Parameter(1), "", {rowid}));
}

std::optional<SqlRowStore::Row> SqlRowStore::Before(qint64 rowid) {
    return FirstRow(
        FirstOf(" WHERE " + RowNumber() + " < " + table_.dialect.Parameter(1), " DESC", {rowid}));
}

std::optional<SqlRowStore::Values> SqlRowStore::Read(qint64 rowid) {
    const auto row = FirstRow(
        {SelectRows() + " WHERE " + RowNumber() + " = " + table_.dialect.Parameter(1), {rowid}});
    if (!row)
        return std::nullopt;
    return row->values;
}

std::optional<SqlRowStore::Row> SqlRowStore::Find(int column, const QString &text,
                                                  bool ignoreCase) {
    const SqlDialect &dialect = table_.dialect;
    const ColumnInfo &info = table_.columns[column];
    const QByteArray name = QuotedIdentifier(info.name);
    const QByteArray parameter = dialect.Parameter(1);
    QByteArray condition;
    QVector<QVariant> parameters;
    // A boolean column compares with the flag the typed text gives; text that is no flag finds
    // nothing, and a null flag looks for no value.
    if (info.type == TFieldType::ftBoolean) {
        const std::optional<QVariant> flag = FlagFromTypedText(text);
        if (!flag)
            return std::nullopt;
        if (flag->isNull()) {
            condition = name + " IS NULL";
        } else {
            condition = name + " = " + parameter;
            parameters.append(*flag);
        }
    } else if (text.isEmpty()) {
        // No value and the empty text both read as the empty text.
        condition = "(" + name + " IS NULL OR " + name + dialect.asText + " = '')";
    } else if (ignoreCase) {
        condition = dialect.caseFoldedEquals(name, parameter);
        parameters.append(AsciiLower(text));
    } else {
        condition = name + dialect.asText + " = " + parameter;
        parameters.append(text);
    }
    return FirstRow(FirstOf(" WHERE " + condition, "", parameters));
}

qint64 SqlRowStore::Write(const BoundStatement *statement, bool mustChangeARow,
                          const JournalEntry *record) {
    // Inside a longer write transaction a savepoint undoes just this write on failure.
    const bool nested = inWrite_;
    // Outside a longer write the journal is made ready here; BeginWrite has already done so for
    // the writes inside one.
    if (!nested)
        ReadyJournal(record != nullptr);
    Execute(nested ? "SAVEPOINT one_write" : table_.dialect.beginWrite);
    try {
        const qint64 rowid = statement != nullptr ? RunWrite(*statement, mustChangeARow) : 0;
        if (record != nullptr)
            RunRecord(*record);
        Execute(nested ? "RELEASE one_write" : "COMMIT");
        // WriteKept follows a statement only after its commit or release; WriteCommitted only once
        // the outermost transaction has ended.
        if (statement != nullptr)
            WriteKept();
        if (!nested)
            WriteCommitted();
        return rowid;
    } catch (...) {
        // Outside a longer write the whole transaction is rolled back; inside it only this write
        // is, back to its savepoint, and the caught error goes on either way.
        if (!nested) {
            ExecuteQuietly("ROLLBACK");
        } else {
            try {
                Execute("ROLLBACK TO one_write");
                Execute("RELEASE one_write");
            } catch (const EDatabaseError &) {
                // The transaction is lost as a whole; CommitWrite then reports it.
            }
        }
        throw;
    }
}

qint64 SqlRowStore::Insert(const Values &values, const JournalEntry *record) {
    BoundStatement insert = InsertStatement(TableName(), Columns(), values, table_.dialect.mark);
    // Where the dialect has a returning clause, the insert gives the new row's number back; Write
    // returns it as the rowid the layout takes in.
    insert.sql += table_.dialect.returningRowNumber;
    const qint64 rowid = Write(&insert, false, record);
    RowAdded(rowid);
    return rowid;
}

void SqlRowStore::Update(qint64 rowid, const Values &values, const Values &original,
                         const JournalEntry *record) {
    const BoundStatement update = UpdateStatement(TableName(), RowNumber(), Columns(), values,
                                                  original, rowid, table_.dialect.mark);
    // An empty update has nothing to write: it returns before any transaction, and the record is
    // not written either.
    if (update.sql.isEmpty())
        return;
    Write(&update, true, record);
    RowChanged();
}

void SqlRowStore::Delete(qint64 rowid, const JournalEntry *record) {
    const BoundStatement remove{"DELETE FROM " + TableName() + " WHERE " + RowNumber() + " = " +
                                    table_.dialect.Parameter(1),
                                {rowid}};
    Write(&remove, false, record);
    // The layout drops the rowid only after the commit; Removed passes over a rowid the layout
    // does not hold.
    RowRemoved(rowid);
}

void SqlRowStore::Record(const JournalEntry &entry) {
    // A record alone is still one write: its own transaction, or a savepoint inside a longer one.
    Write(nullptr, false, &entry);
}

void SqlRowStore::BeginWrite() {
    // The journal is made ready first, for a record that may follow: the engine may not
    // take it in once the transaction has begun.
    ReadyJournal(true);
    Execute(table_.dialect.beginWrite);
    inWrite_ = true;
    try {
        WriteBegun();
    } catch (...) {
        RollbackWrite();
        throw;
    }
}

void SqlRowStore::CommitWrite() {
    try {
        Execute("COMMIT");
    } catch (...) {
        RollbackWrite();
        throw;
    }
    // inWrite_ is cleared only once the commit succeeds; a failed commit goes through
    // RollbackWrite, which clears it and forgets the cached positions.
    inWrite_ = false;
    WriteCommitted();
}

void SqlRowStore::RollbackWrite() {
    ExecuteQuietly("ROLLBACK");
    inWrite_ = false;
    // The positions and rows followed this store's writes, which are gone now.
    Forget();
}
