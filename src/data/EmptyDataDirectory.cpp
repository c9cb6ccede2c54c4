#include "EmptyDataDirectory.h"

#include "DataStore.h"
#include "Schema.h"

#include <QDir>
#include <QFileInfo>

bool HoldsNoTables(const QString &directory) {
    const QDir place(directory);
    if (QFileInfo::exists(place.filePath(kServerFileName)))
        return false;
    for (const TableDef &table : AllTables())
        if (QFileInfo::exists(place.filePath(table.FileName())))
            return false;
    return true;
}

ENoTables::ENoTables(const QString &directory)
    : EDatabaseError(
          QStringLiteral("数据目录 %1 中还没有数据表：请系统管理员运行 sudo renshi-admin "
                         "init（试用可运行 sudo renshi-admin demo）。")
              .arg(QDir::cleanPath(directory))) {}
