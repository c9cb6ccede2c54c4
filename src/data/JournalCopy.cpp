#include "JournalCopy.h"

#include "sql/JournalSql.h"
#include "sqlite/JournalFile.h"
#include "sqlite/TableStore.h"

qint64 CopyJournalFile(const QString &directory, BulkLoad &into,
                       const std::function<JournalEntry(qint64)> &record) {
    const TableDef &def = JournalTable();
    into.StartTable(def);
    qint64 copied = 0;
    const QString path = sqlite::JournalPath(directory);
    if (sqlite::JournalExists(path)) {
        sqlite::TableStore file;
        file.Open(path, def.stem, true);
        const QVector<ColumnInfo> &columns = file.Columns();
        QVector<int> sources; // for each column of `def`, the file's (-1: none)
        for (const ColumnDef &column : def.columns) {
            int source = -1;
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
            ++copied;
        }
    }
    into.Insert(JournalValues(record(copied)));
    into.FinishTable();
    return copied;
}
