#include "DataStore.h"

#include "Exceptions.h"
#include "postgres/ServerMessages.h"
#include "postgres/ServerStore.h"
#include "sqlite/TableFilesStore.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The table files of the directory that would be ignored if the server were used.
QStringList TableFilesIn(const QDir &directory) {
    QVector<TableDef> defs = AllTables();
    defs << JournalTable();
    QStringList present;
    for (const TableDef &def : std::as_const(defs)) {
        const QString path = directory.filePath(def.FileName());
        if (QFileInfo::exists(path))
            present << QStringLiteral("'%1'").arg(QDir::toNativeSeparators(path));
    }
    return present;
}
} // namespace

std::unique_ptr<DataStore> OpenDataStore(const QString &directory) {
    std::unique_ptr<DataStore> server = OpenServerOf(directory);
    if (!server)
        return std::make_unique<sqlite::TableFilesStore>(directory);
    const QString serviceFile = server->ServiceFile();
    const QStringList tableFiles = TableFilesIn(QFileInfo(serviceFile).dir());
    if (!tableFiles.isEmpty())
        throw EDatabaseError(
            ServerMessage::BothStores(serviceFile, tableFiles.join(QStringLiteral("、"))));
    return server;
}

QString ServiceFileIn(const QString &directory) {
    return QDir(directory.isEmpty() ? QStringLiteral(".") : directory).filePath(kServerFileName);
}

std::unique_ptr<DataStore> OpenServerOf(const QString &directory) {
    const QString serviceFile = ServiceFileIn(directory);
    if (!QFileInfo::exists(serviceFile))
        return nullptr;
    return std::make_unique<postgres::ServerStore>(directory, serviceFile);
}
