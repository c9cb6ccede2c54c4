#pragma once

#include "ColumnTypes.h"
#include "SqliteConnection.h"
#include "sql/SqlRowStore.h"

#include <QObject>
#include <QVector>
#include <memory>

namespace sqlite {

// The stored rows of one open table file, through one connection. The rowid gives the
// table order; writes take BEGIN IMMEDIATE, so that no other connection writes meanwhile.
//
// Positions and cached rows follow this object's own writes; writes by other connections
// are noticed only when OthersChanged() is asked, which TTable does at Open, Refresh and
// Locate.
//
// The record of a write is kept in the table file itself, in the write's own commit, and
// moves into the journal of the same directory ("日志.db") moments later (WaitingRecords.h).
// Before a write that may record, the journal is checked: there, a sound table file, and
// writable; a journal that is not refuses the write.
class TableStore final : public SqlRowStore {
public:
    TableStore() = default;
    ~TableStore() override;
    TableStore(const TableStore &) = delete;
    TableStore &operator=(const TableStore &) = delete;

    const QString &Path() const { return connection_.Path(); }

    // True when another connection has stored something since the last look; the
    // positions and cached rows are then forgotten.
    bool OthersChanged() override;

    // Reads every page of the file; throws the damaged-file message when it is unsound.
    void CheckIntegrity() override;

private:
    void RefuseUnlessPlainTable(const QString &path);
    SqlTable OpenTable(const QString &location, const QString &tableName, bool readOnly) override;
    void CloseConnection() override;
    void BuildLayout(RowLayout &layout) override;
    void ReadBlock(int first, int last, QVector<Values> &rows) override;
    void Execute(const QByteArray &sql) override { connection_.Execute(sql.constData()); }
    void ExecuteQuietly(const char *sql) override;
    std::optional<Row> FirstRow(const BoundStatement &statement) override;
    qint64 RunWrite(const BoundStatement &statement, bool mustChangeARow) override;
    void WriteBegun() override { CheckStillAtPath(); }
    void ReadyJournal(bool may) override;
    void RunRecord(const JournalEntry &entry) override;
    void WriteCommitted() override;
    void AttachJournal();
    void DetachJournal();
    bool JournalStillAtPath() const;
    bool JournalWritable() const;
    // The records this store keeps waiting into the journal; where that fails they wait on.
    void MoveWaiting();

    qint64 Scalar(const QByteArray &sql);
    qint64 DataVersion();
    Values ReadValues(sqlite3_stmt *statement, int firstColumn) const;
    // Reads the rows at positions first..last with `select`; sets `tooBig` and stops when
    // a cell is longer than the connection's length limit.
    void ReadRows(const QByteArray &select, int first, int last, QVector<Values> &rows,
                  bool &tooBig);
    void Bind(sqlite3_stmt *statement, const QVector<QVariant> &parameters);
    // Rows read disagree with the positions, which is fine when another connection wrote
    // since they were taken, and damage when none did.
    void CheckAgrees(bool agrees);
    void CheckStillAtPath();

    SqliteConnection connection_;
    QString tableName_;
    QByteArray selectStored_; // the rows' select with every column as stored
    int storedCellLimit_ = 0; // bytes: the longest cell reading can need, four a character
    qint64 dataVersion_ = 0;

    // Ready: found sound at the path (journalDevice_, journalInode_) and writable.
    enum class Journal { None, Ready, Unusable };
    QString journalPath_;    // the journal beside the table file
    bool isJournal_ = false; // the table is the journal itself
    Journal journal_ = Journal::None;
    QString journalError_; // why an Unusable journal cannot be written
    int journalSystemError_ = 0;
    bool attached_ = false;       // the journal is attached as "journal" (for a move)
    bool recordKept_ = false;     // a record is kept in the write transaction under way
    bool recordsWaiting_ = false; // records this store kept wait in the table file
    bool moveScheduled_ = false;
    std::unique_ptr<QObject> moveContext_; // a move waiting for the event loop ends with it
    dev_t journalDevice_ = 0;              // the file attached
    ino_t journalInode_ = 0;
};

} // namespace sqlite
