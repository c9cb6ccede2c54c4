#pragma once

#include "CachedRowStore.h"
#include "ColumnTypes.h"
#include "PgConnection.h"

#include <QVector>
#include <optional>

namespace postgres {

// The stored rows of one table on a database server, through one connection of its own.
// The hidden column "行号" gives the table order and serves as row number. Others'
// writes are noticed by one small query: a statement trigger on the table counts its
// writes in the table "变更计数" beside it; without that table every look counts as
// a change (correct, but each one forgets the positions).
class TableStore final : public CachedRowStore {
public:
    void Open(const QString &serviceFile, const QString &tableName, bool readOnly);
    void Close() override;
    bool ReadOnly() const override { return readOnly_; }
    const QVector<ColumnInfo> &Columns() const override { return columns_; }

    std::optional<Row> First() override;
    std::optional<Row> After(qint64 rowid) override;
    std::optional<Row> Before(qint64 rowid) override;
    std::optional<Values> Read(qint64 rowid) override;
    std::optional<Row> Find(int column, const QString &text, bool ignoreCase) override;

    bool OthersChanged() override;

    qint64 Insert(const Values &values) override;
    void Update(qint64 rowid, const Values &values, const Values &original) override;
    void Delete(qint64 rowid) override;

    // A transaction that holds the table against other writers (as a table file's
    // BEGIN IMMEDIATE does), so that a check and the write relying on it stay together.
    void BeginWrite() override;
    void CommitWrite() override;
    void RollbackWrite() override;
    bool InWrite() const override { return inWrite_; }
    // The server keeps its own pages sound; a full read shows what it cannot.
    void CheckIntegrity() override;

private:
    void BuildLayout(RowLayout &layout) override;
    void ReadBlock(int first, int last, QVector<Values> &rows) override;
    qint64 Scalar(const QByteArray &sql);
    std::optional<qint64> WriteCount();
    std::optional<Row> FirstRowOf(const QByteArray &sql, const QVector<QVariant> &parameters);
    Values ReadValues(const PgResult &result, int row) const;
    // One write in its own transaction; the result of `sql`.
    PgResult Write(const QByteArray &sql, const QVector<QVariant> &parameters, bool mustChangeARow);

    PgConnection connection_;
    QString tableName_;
    bool readOnly_ = false;
    bool inWrite_ = false;
    QVector<ColumnInfo> columns_;
    QByteArray table_;       // schema-qualified, quoted
    QByteArray counter_;     // the write-count table beside it; empty when there is none
    QByteArray selectRows_;  // "SELECT 行号, every column FROM table"
    QByteArray bounds_;      // the row count and the first and last row numbers
    bool countKept_ = false; // the count comes from the write-count table ($1: this table)
    std::optional<qint64> writeCount_;
    int generation_ = 0; // of the connection when last looked
};

// The hidden column that numbers the rows of a server table.
inline const QString kRowNumberColumn = QStringLiteral("行号");
// The table, beside the three, that counts each table's writes.
inline const QString kWriteCountTable = QStringLiteral("变更计数");

} // namespace postgres
