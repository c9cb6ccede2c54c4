#pragma once

#include "CachedRowStore.h"
#include "ColumnTypes.h"
#include "SqliteConnection.h"

#include <QVector>
#include <optional>

namespace sqlite {

// The stored rows of one open table file, through one connection: the columns, rows by
// rowid and by position, lookups and the writes. It keeps no pending edit; TTable does.
//
// Positions and cached rows follow this object's own writes; writes by other connections
// are noticed only when OthersChanged() is asked, which TTable does at Open, Refresh and
// Locate.
class TableStore final : public CachedRowStore {
public:
    void Open(const QString &path, const QString &tableName, bool readOnly);
    void Close() override;
    bool ReadOnly() const override { return readOnly_; }
    const QVector<ColumnInfo> &Columns() const override { return columns_; }
    const QString &Path() const { return connection_.Path(); }

    std::optional<Row> First() override;
    std::optional<Row> After(qint64 rowid) override;
    std::optional<Row> Before(qint64 rowid) override;
    std::optional<Values> Read(qint64 rowid) override;
    // The first row, in rowid order, whose `column` holds the whole `text`.
    std::optional<Row> Find(int column, const QString &text, bool ignoreCase) override;

    // True when another connection has stored something since the last look; the
    // positions and cached rows are then forgotten.
    bool OthersChanged() override;

    qint64 Insert(const Values &values) override;
    // Writes the columns where `values` differ from `original`. Throws when the row is gone.
    void Update(qint64 rowid, const Values &values, const Values &original) override;
    void Delete(qint64 rowid) override;

    // One write transaction around several lookups and writes (BEGIN IMMEDIATE): what is
    // read inside it stays true until CommitWrite, since no other connection may write
    // meanwhile. Writes inside it are undone alone when they fail.
    void BeginWrite() override;
    void CommitWrite() override; // on failure everything since BeginWrite is undone
    void RollbackWrite() override;
    bool InWrite() const override { return inWrite_; }

    // Reads every page of the file; throws the damaged-file message when it is unsound.
    void CheckIntegrity() override;

private:
    void RefuseUnlessPlainTable(const QString &path);
    void BuildLayout(RowLayout &layout) override;
    void ReadBlock(int first, int last, QVector<Values> &rows) override;
    qint64 Scalar(const QByteArray &sql);
    qint64 DataVersion();
    std::optional<Row> FirstRowOf(const QByteArray &sql, const qint64 *rowid);
    Values ReadValues(sqlite3_stmt *statement, int firstColumn) const;
    // Reads the rows at positions first..last with `select`; sets `tooBig` and stops when
    // a cell is longer than the connection's length limit.
    void ReadRows(const QByteArray &select, int first, int last, QVector<Values> &rows,
                  bool &tooBig);
    void Bind(sqlite3_stmt *statement, int parameter, const QVariant &value);
    void Write(const QByteArray &sql, const QVector<QVariant> &parameters, bool mustChangeARow);
    // Rows read disagree with the positions, which is fine when another connection wrote
    // since they were taken, and damage when none did.
    void CheckAgrees(bool agrees);
    void CheckStillAtPath();

    SqliteConnection connection_;
    QString tableName_;
    bool readOnly_ = false;
    QVector<ColumnInfo> columns_;
    QByteArray table_;        // quoted table name
    QByteArray rowid_;        // the rowid's name, one that no column shadows
    QByteArray selectRows_;   // "SELECT rowid, every column (cut) FROM table", built at Open
    QByteArray selectStored_; // the same with every column as stored
    int storedCellLimit_ = 0; // bytes: the longest cell reading can need, four a character
    qint64 dataVersion_ = 0;
    bool inWrite_ = false;
};

} // namespace sqlite
