#include "JournalPrune.h"

#include "DataStore.h"
#include "Exceptions.h"
#include "postgres/JournalPrune.h"
#include "sqlite/JournalFile.h"
#include "sqlite/JournalPrune.h"

int PruneJournalAt(const QString &directory, const QDateTime &before,
                   const std::function<JournalEntry(int deleted)> &record) {
    const std::unique_ptr<DataStore> store = OpenDataStore(directory);
    const QString cutoff = StoredTimeText(before);
    switch (store->StoreKind()) {
    case DataStore::Kind::TableFiles:
        return sqlite::PruneJournalFile(sqlite::JournalPath(directory), cutoff, record);
    case DataStore::Kind::Server:
        return postgres::PruneServerJournal(store->ServiceFile(), cutoff, record);
    case DataStore::Kind::ServerFunctions:
        break;
    }
    throw EDatabaseError(QStringLiteral("本工作站只通过服务器的函数使用数据，不能删除日志的行"));
}
