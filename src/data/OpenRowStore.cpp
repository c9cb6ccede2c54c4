#include "RowStore.h"

#include "Exceptions.h"
#include "Schema.h"
#include "postgres/FunctionStore.h"
#include "postgres/ServerMessages.h"
#include "postgres/StoreChoice.h"
#include "postgres/TableStore.h"
#include "sqlite/TableStore.h"

#include <QDir>
#include <QFileInfo>

namespace {
// "权限" and "权限.db" name one file; its table is named after the file's stem.
QString FileNameOf(const QString &tableName) {
    return QFileInfo(tableName).suffix().isEmpty() ? tableName + QStringLiteral(".db") : tableName;
}

// The table files of the directory that would be ignored if the server were used.
QStringList TableFilesIn(const QDir &directory, const QString &fileName) {
    QStringList names;
    for (const TableDef &def : AllTables())
        names << def.FileName();
    if (!names.contains(fileName))
        names << fileName;
    QStringList present;
    for (const QString &name : std::as_const(names)) {
        if (QFileInfo::exists(directory.filePath(name)))
            present << QStringLiteral("'%1'").arg(
                QDir::toNativeSeparators(directory.filePath(name)));
    }
    return present;
}
} // namespace

std::unique_ptr<RowStore> OpenRowStore(const QString &directory, const QString &tableName,
                                       bool readOnly) {
    const QDir dir(directory.isEmpty() ? QStringLiteral(".") : directory);
    const QString fileName = FileNameOf(tableName);
    const QString stem = QFileInfo(fileName).completeBaseName();
    const QString serverFile = dir.filePath(kServerFileName);
    if (QFileInfo::exists(serverFile)) {
        const QStringList tableFiles = TableFilesIn(dir, fileName);
        if (!tableFiles.isEmpty())
            throw EDatabaseError(
                ServerMessage::BothStores(serverFile, tableFiles.join(QStringLiteral("、"))));
        if (postgres::UsesServerFunctions(serverFile)) {
            auto store = std::make_unique<postgres::FunctionStore>();
            store->Open(serverFile, stem, readOnly);
            return store;
        }
        auto store = std::make_unique<postgres::TableStore>();
        store->Open(serverFile, stem, readOnly);
        return store;
    }
    auto store = std::make_unique<sqlite::TableStore>();
    store->Open(dir.filePath(fileName), stem, readOnly);
    return store;
}
