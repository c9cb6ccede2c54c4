#pragma once

#include "ColumnTypes.h"
#include "SqliteConnection.h"
#include "sql/SqlRowStore.h"

#include <QVector>

namespace sqlite {

// The stored rows of one open table file, through one connection. The rowid gives the
// table order; writes take BEGIN IMMEDIATE, so that no other connection writes meanwhile.
//
// Positions and cached rows follow this object's own writes; writes by other connections
// are noticed only when OthersChanged() is asked, which TTable does at Open, Refresh and
// Locate.
//
// The journal of the same directory ("日志.db") is attached to the connection before a
// write transaction that may record begins, when it is there, with the checks and settings
// of a table file; a record then commits with the write in one commit over both files. It
// is detached again before a write without a record: attached, every write transaction
// would take both files and commit over both, at twice the cost.
class TableStore final : public SqlRowStore {
public:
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
    void AttachJournal();
    void DetachJournal();
    bool JournalStillAtPath() const;
    [[noreturn]] void FailJournal(int resultCode) const;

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

    // Failed: attached, but attached anew before the next write (it may have been opened
    // read-only, or be sound again).
    enum class Journal { None, Attached, Failed, Unusable };
    QString journalPath_;    // the journal beside the table file
    bool isJournal_ = false; // the table is the journal itself
    Journal journal_ = Journal::None;
    QString journalError_; // why an Unusable journal cannot be written
    int journalSystemError_ = 0;
    dev_t journalDevice_ = 0; // the file attached
    ino_t journalInode_ = 0;
};

} // namespace sqlite
