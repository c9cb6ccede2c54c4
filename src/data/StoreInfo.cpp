#include "StoreInfo.h"

#include "DataStore.h"
#include "sqlite/TableFilesStore.h"

QString StoreDescription(const QString &directory) {
    // From the service file alone, whatever lies beside it: 关于 says where the program
    // looks even when the directory names both stores.
    if (const std::unique_ptr<DataStore> server = OpenServerOf(directory))
        return server->Description();
    return OpenDataStore(directory)->Description();
}

QString TableEngineVersion() {
    return sqlite::EngineVersion();
}
