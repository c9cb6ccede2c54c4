#include "ServerStore.h"

#include "Exceptions.h"
#include "FunctionJournal.h"
#include "FunctionStore.h"
#include "ServerJournal.h"
#include "ServiceFile.h"
#include "StoreChoice.h"
#include "TableStore.h"

#include <QFileInfo>

namespace postgres {

DataStore::Kind ServerStore::StoreKind() const {
    return UsesServerFunctions(serviceFile_) ? Kind::ServerFunctions : Kind::Server;
}

bool ServerStore::NeedsSignIn() const {
    return StoreKind() == Kind::ServerFunctions;
}

QString ServerStore::Description() const {
    try {
        return ServiceFile::Named(serviceFile_).Shown();
    } catch (const Exception &error) {
        return QStringLiteral("数据库服务器（%1）").arg(error.Message());
    }
}

QString ServerStore::TableShown(const TableDef &def) const {
    return QStringLiteral("服务器上的数据表 %1").arg(def.stem);
}

std::unique_ptr<RowStore> ServerStore::OpenTable(const QString &tableName, bool readOnly) const {
    // "权限" and "权限.db" name one table.
    const QString stem = QFileInfo(tableName).suffix().isEmpty()
                             ? tableName
                             : QFileInfo(tableName).completeBaseName();
    if (NeedsSignIn()) {
        auto store = std::make_unique<FunctionStore>();
        store->Open(serviceFile_, stem, readOnly);
        return store;
    }
    auto store = std::make_unique<TableStore>();
    store->Open(serviceFile_, stem, readOnly);
    return store;
}

bool ServerStore::HasJournal() const {
    // The server's functions record their own events; a desk reads what they serve.
    if (NeedsSignIn())
        return JournalThroughFunctions(serviceFile_);
    return ServerHasJournal(serviceFile_);
}

void ServerStore::Record(const JournalEntry &entry) const {
    if (!NeedsSignIn())
        RecordOnServer(serviceFile_, entry);
}

std::unique_ptr<JournalReader> ServerStore::OpenJournal(const JournalFilter &filter) const {
    if (NeedsSignIn())
        return OpenJournalThroughFunctions(serviceFile_, filter);
    return ReadServerJournal(serviceFile_, filter);
}

} // namespace postgres
