/*
 * Copies every table that AllTables lists from its table file in a folder into a BulkLoad target.
 * The target's table is started before the file is read and finished after its last row.
 * CopyFileRows matches each defined column to the file's column once per file, then sends each row
 * through one reused value vector. The row counter runs across all tables, so the callback sees
 * one running total and can stop the copy with EBackupCancelled.
 */
#include "TableCopy.h"

#include "Backup.h"
#include "sqlite/TableStore.h"

#include <QDir>

void CopyFileRows(const QString &path, const TableDef &def, BulkLoad &into, qint64 &rows,
                  const std::function<bool(qint64)> &copied) {
    sqlite::TableStore file;
    file.Open(path, def.stem, true);
    const QVector<ColumnInfo> &columns = file.Columns();
    QVector<int> sources; // for each column of `def`, the file's (-1: none)
    for (const ColumnDef &column : def.columns) {
        int source = -1;
        // The search stops at the first match, so when two file columns differ only in letter
        // case, the earlier one is used.
        for (int i = 0; i < columns.size() && source < 0; ++i) {
            if (columns[i].name.compare(column.name, Qt::CaseInsensitive) == 0)
                source = i;
        }
        sources << source;
    }
    RowStore::Values values(sources.size());
    for (int row = 0; row < file.Count(); ++row) {
        const RowStore::Values *stored = file.RowAt(row);
        for (qsizetype c = 0; c < sources.size(); ++c)
            values[c] = stored && sources[c] >= 0 ? stored->value(sources[c]) : QVariant();
        into.Insert(values);
        // The callback is asked only when the running total reaches a multiple of 4096, for
        // example at 4096 and 8192.
        if (++rows % 4096 == 0 && copied && !copied(rows))
            throw EBackupCancelled();
    }
}

qint64 CopyTableFiles(const QString &directory, BulkLoad &into,
                      const std::function<bool(qint64)> &copied) {
    qint64 rows = 0;
    for (const TableDef &def : AllTables()) {
        // Started first: a target that refuses the table does so before the file is read.
        into.StartTable(def);
        CopyFileRows(QDir(directory).filePath(def.FileName()), def, into, rows, copied);
        into.FinishTable();
    }
    return rows;
}
