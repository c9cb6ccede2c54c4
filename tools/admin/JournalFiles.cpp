#include "JournalFiles.h"

#include "Journal.h"

namespace admin {

QVector<TableDef> TablesWithJournal() {
    return AllTables() << JournalTable();
}

QString JournalFile(const QString &directory) {
    return directory + JournalTable().FileName();
}

QString JournalMissingText() {
    return QStringLiteral("日志表不存在；renshi-admin upgrade 可以添加");
}

} // namespace admin
