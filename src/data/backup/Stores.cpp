#include "Stores.h"

#include "Exceptions.h"
#include "Journal.h"
#include "RowStore.h"
#include "Schema.h"
#include "postgres/ServerMessages.h"
#include "postgres/StoreChoice.h"

#include <QDir>
#include <QFileInfo>

namespace backup {

Store StoreOf(const QString &directory) {
    const QDir dir(directory);
    const QString serviceFile = dir.filePath(kServerFileName);
    if (!QFileInfo::exists(serviceFile))
        return {};
    QVector<TableDef> defs = AllTables();
    defs << JournalTable();
    QStringList files;
    for (const TableDef &def : std::as_const(defs)) {
        if (QFileInfo::exists(dir.filePath(def.FileName())))
            files << QStringLiteral("'%1'").arg(
                QDir::toNativeSeparators(dir.filePath(def.FileName())));
    }
    if (!files.isEmpty())
        throw EDatabaseError(
            ServerMessage::BothStores(serviceFile, files.join(QStringLiteral("、"))));
    return {serviceFile, postgres::UsesServerFunctions(serviceFile)};
}

} // namespace backup
