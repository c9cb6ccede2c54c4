#pragma once

#ifndef RENSHI_DATA_INTERNALS
#error "src/data/sql/ is private to renshi_data: include the headers at src/data's root"
#endif

#include "SqlText.h"
#include "sql/CachedRowStore.h"
#include "sql/SqlDialect.h"

#include <QByteArray>
#include <QVector>
#include <optional>

// The stored rows of one SQL table: the statements that read rows in table order, look
// them up, write them and hold write transactions, the same for every store but for its
// SqlDialect. A store finds the table at Open and says how it runs a statement, how it
// reads a block of rows and how it tells others' writes.
class SqlRowStore : public CachedRowStore {
public:
    // Opens the table `tableName` at `location`, the store's file or service file; on
    // failure nothing is left open.
    void Open(const QString &location, const QString &tableName, bool readOnly);
    void Close() final;
    bool ReadOnly() const final { return table_.readOnly; }
    const QVector<ColumnInfo> &Columns() const final { return table_.columns; }

    std::optional<Row> First() final;
    std::optional<Row> After(qint64 rowid) final;
    std::optional<Row> Before(qint64 rowid) final;
    std::optional<Values> Read(qint64 rowid) final;
    // The first row, in table order, whose `column` holds the whole `text`.
    std::optional<Row> Find(int column, const QString &text, bool ignoreCase) final;

    qint64 Insert(const Values &values, const JournalEntry *record) final;
    // Writes the columns where `values` differ from `original`. Throws when the row is gone.
    void Update(qint64 rowid, const Values &values, const Values &original,
                const JournalEntry *record) final;
    void Delete(qint64 rowid, const JournalEntry *record) final;
    void Record(const JournalEntry &entry) final;

    // One write transaction around several lookups and writes: what is read inside it
    // stays true until CommitWrite, since no other writer may change the table meanwhile.
    // Writes inside it are undone alone when they fail.
    void BeginWrite() final;
    void CommitWrite() final; // on failure everything since BeginWrite is undone
    void RollbackWrite() final;
    bool InWrite() const final { return inWrite_; }

protected:
    // What Open finds.
    struct SqlTable {
        SqlDialect dialect;
        QByteArray name; // quoted, as statements name it
        QVector<ColumnInfo> columns;
        // "SELECT <row number>, <every column> FROM <table>", each column as reading wants it.
        QByteArray selectRows;
        bool readOnly = false;
    };
    // Connects to `location` and finds the table there.
    virtual SqlTable OpenTable(const QString &location, const QString &tableName,
                               bool readOnly) = 0;
    // Closes the connection and forgets what the store found at Open.
    virtual void CloseConnection() = 0;

    const QByteArray &TableName() const { return table_.name; }
    const QByteArray &RowNumber() const { return table_.dialect.rowNumber; }
    const QByteArray &SelectRows() const { return table_.selectRows; }
    // Every row number, in table order.
    QByteArray SelectRowNumbers() const;
    // The rows at positions first..last, read with `select`, in table order.
    BoundStatement BlockOf(const QByteArray &select, int first, int last) const;

    // Runs `sql`, which takes no parameters. Throws the store's message when it fails.
    virtual void Execute(const QByteArray &sql) = 0;
    // For ROLLBACK after a failure: never throws.
    virtual void ExecuteQuietly(const char *sql) = 0;
    // The first row `statement` reads: the row number, then every column.
    virtual std::optional<Row> FirstRow(const BoundStatement &statement) = 0;
    // Runs one write inside its transaction; throws the store's message that the row is
    // gone when `mustChangeARow` and it changed none. Gives an inserted row's number.
    virtual qint64 RunWrite(const BoundStatement &statement, bool mustChangeARow) = 0;
    // What the store checks or takes once a write transaction has begun.
    virtual void WriteBegun() {}
    // Outside any transaction, before a write transaction begins: what the store needs so
    // that the journal can be written inside it, when it `may` be; else what keeps a write
    // without a record at its cost without a journal. Never throws: a journal that cannot
    // be made ready says why at RunRecord.
    virtual void ReadyJournal(bool may) { Q_UNUSED(may); }
    // Stores `entry` in the journal inside the write transaction under way; nothing where
    // there is none. Throws, naming the journal, when it cannot be written.
    virtual void RunRecord(const JournalEntry &entry) = 0;
    // The store's own write is kept: what the store learnt while it ran can be trusted now.
    virtual void WriteKept() {}
    // A write transaction (a write of its own, or from BeginWrite) has been committed.
    virtual void WriteCommitted() {}

private:
    // One write (a statement, its record, or both), in a transaction of its own or a
    // savepoint of the longer one; the number of a row it inserted.
    qint64 Write(const BoundStatement *statement, bool mustChangeARow, const JournalEntry *record);
    // The first row, in table order or (`order` " DESC") against it, that `where` picks.
    BoundStatement FirstOf(const QByteArray &where, const char *order,
                           const QVector<QVariant> &parameters) const;

    SqlTable table_;
    bool inWrite_ = false;
};
