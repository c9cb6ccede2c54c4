#pragma once

#include "BulkLoad.h"

#include <QStringList>
#include <memory>

// A row whose text in a column equals an earlier row's but for letter case.
struct CaseTwin {
    qint64 row; // counted from 1, in the table's order
    QString text;
    qint64 firstRow; // the earlier row that a case-blind lookup finds
};

// A load into new table files in one directory. StartTable makes the file (as
// CreateTableFile does: refused when it exists) and opens it with the settings every
// table file gets; its rows go in in one transaction, with the table's indexes made only
// at FinishTable (one sort instead of an index update per row), which commits the file.
// A value is stored by its type: a flag as 0 or 1, an integer, a real, bytes as a blob, a
// date, time or timestamp as ISO text, anything else as its text. The files of a load
// that ends without Commit are removed.
class NewTableFiles final : public BulkLoad {
public:
    // `cacheKib`: the engine's page cache for each file while it is loaded; bigger is
    // quicker on a big table, and costs that much memory.
    explicit NewTableFiles(const QString &directory, int cacheKib = 32768);
    ~NewTableFiles() override;
    NewTableFiles(const NewTableFiles &) = delete;
    NewTableFiles &operator=(const NewTableFiles &) = delete;

    void StartTable(const TableDef &def) override;
    void Insert(const RowStore::Values &values) override;
    void FinishTable() override;
    void Commit() override;

    // After FinishTable: the rows of the table finished last whose `column` equals an
    // earlier row's but for letter case, served by that column's case-blind index.
    QVector<CaseTwin> CaseTwins(const QString &column);

private:
    class File;
    QString directory_;
    int cacheKib_;
    std::unique_ptr<File> file_;
    QStringList made_; // the paths of the files this load created
    bool committed_ = false;
};
