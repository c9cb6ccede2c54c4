#pragma once

#include "ColumnTypes.h"
#include "PgConnection.h"
#include "sql/SqlRowStore.h"

#include <QVector>
#include <optional>

namespace postgres {

// The stored rows of one table on a database server, through one connection of its own.
// The hidden column "行号" gives the table order and serves as row number. Others'
// writes are noticed by one small query: a statement trigger on the table counts its
// writes in the table "变更计数" beside it; without that table every look counts as
// a change (correct, but each one forgets the positions). A write transaction holds the
// table against other writers (as a table file's BEGIN IMMEDIATE does), so that a check
// and the write relying on it stay together. A record goes into the journal "日志" of the
// same schema in the transaction of its write.
class TableStore final : public SqlRowStore {
public:
    bool OthersChanged() override;

    // The server keeps its own pages sound; a full read shows what it cannot.
    void CheckIntegrity() override;

private:
    SqlTable OpenTable(const QString &location, const QString &tableName, bool readOnly) override;
    void CloseConnection() override;
    void BuildLayout(RowLayout &layout) override;
    void ReadBlock(int first, int last, QVector<Values> &rows) override;
    void Execute(const QByteArray &sql) override { connection_.Exec(sql); }
    void ExecuteQuietly(const char *sql) override { connection_.ExecQuietly(sql); }
    std::optional<Row> FirstRow(const BoundStatement &statement) override;
    qint64 RunWrite(const BoundStatement &statement, bool mustChangeARow) override;
    void WriteBegun() override;
    void WriteKept() override;
    void RunRecord(const JournalEntry &entry) override;

    std::optional<qint64> WriteCount();
    Values ReadValues(const PgResult &result, int row) const;

    PgConnection connection_;
    QString tableName_;
    QByteArray counter_;     // the write-count table beside it; empty when there is none
    QByteArray bounds_;      // the row count and the first and last row numbers
    bool countKept_ = false; // the count comes from the write-count table ($1: this table)
    std::optional<qint64> writeCount_;
    std::optional<qint64> countAfterWrite_; // as the store's own write left it, until kept
    int generation_ = 0;                    // of the connection when last looked
    QString schema_;                        // the table's
    bool hasJournal_ = false;               // once found; looked for again until then
};

// The hidden column that numbers the rows of a server table.
inline const QString kRowNumberColumn = QStringLiteral("行号");
// The table, beside the three, that counts each table's writes.
inline const QString kWriteCountTable = QStringLiteral("变更计数");

} // namespace postgres
