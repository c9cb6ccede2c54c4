#include "JournalCopy.h"

#include "TableCopy.h"
#include "sql/JournalSql.h"
#include "sqlite/JournalFile.h"
#include "sqlite/WaitingRecords.h"

qint64 CopyJournalFile(const QString &directory, BulkLoad &into,
                       const std::function<JournalEntry(qint64)> &record) {
    const TableDef &def = JournalTable();
    into.StartTable(def);
    qint64 copied = 0;
    const QString path = sqlite::JournalPath(directory);
    if (sqlite::JournalExists(path)) {
        sqlite::MoveWaitingRecordsIn(directory);
        CopyFileRows(path, def, into, copied);
    }
    into.Insert(JournalValues(record(copied)));
    into.FinishTable();
    return copied;
}
